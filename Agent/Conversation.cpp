/*
 * Serves one connection from start to close. It reads a selector frame and then a body frame,
 * decodes the body as a request, asks the shared vault state for a response and writes it back as
 * one frame. A misbehaviour rule chosen by the request's case name can replace that write with a
 * delay, bad bytes, a partial or oversized frame, or silence. Each step is logged as a JSON line
 * tagged with the connection number; the request body is logged, but the answer only by its case
 * name. The descriptor is closed on every path.
 */
#include "Conversation.hpp"

#include <array>
#include <chrono>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "CLIProtocol/MessageCoding.hpp"
#include "XPC/Frames.hpp"

namespace agent {

namespace {

using nlohmann::json;
using Mode = Misbehaviour::Mode;

// Both arrays are indexed by caseIndex(), so each must list its cases in the same order as the
// request and response types.
constexpr std::array<const char*, 7> requestCaseNames = {"read",          "list",   "item", "credential",
                                                         "completeItems", "status", "lock"};
constexpr std::array<const char*, 7> responseCaseNames = {"value", "items",  "item",   "status",
                                                          "credential", "done", "failure"};

// Blocks until the client closes its end (or the socket fails).
void waitForClientToLeave(int fd) {
    char buffer[256];
    // recv returns 0 when the client closes and -1 on error; either one ends the loop, and the
    // bytes read are dropped.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

bool sendFrame(int fd, std::string_view bytes) { return xpc::writeAll(fd, xpc::encodeFrame(bytes)) == xpc::IOStatus::ok; }

// Carries out the reply as told; true when every byte meant for the client
// was written.
bool reply(int fd, const Misbehaviour* misbehaviour, const std::string& answer) {
    // With no rule, the answer goes out as a single frame.
    if (misbehaviour == nullptr) return sendFrame(fd, answer);
    switch (misbehaviour->mode) {
        case Mode::late:
            std::this_thread::sleep_for(std::chrono::milliseconds(misbehaviour->milliseconds));
            return sendFrame(fd, answer);
        case Mode::never:
            waitForClientToLeave(fd);
            // Nothing was meant for the client here, so this counts as fully written.
            return true;
        case Mode::garbage:
            // This is a fixed 12-byte body that is not JSON; the explicit length keeps the
            // trailing NUL byte in it.
            return sendFrame(fd, std::string("\xff\xfe{not json\x00", 12));
        case Mode::empty:
            return sendFrame(fd, "");
        case Mode::close:
            // The caller closes the descriptor afterwards, so returning here ends the connection
            // without a reply.
            return true;
        case Mode::reply:
            return sendFrame(fd, misbehaviour->raw);
        case Mode::truncated: {
            std::string frame = xpc::encodeFrame(answer);
            // The header announces the full body, but only half of it follows: for a 10-byte
            // answer, 4 + 5 = 9 bytes are written.
            return xpc::writeAll(fd, std::string_view(frame).substr(0, 4 + answer.size() / 2)) == xpc::IOStatus::ok;
        }
        case Mode::drip:
            for (char byte : xpc::encodeFrame(answer)) {
                if (xpc::writeAll(fd, std::string_view(&byte, 1)) != xpc::IOStatus::ok) return false;
                // There is one second after each byte, so a 30-byte frame takes 30 seconds.
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            return true;
        case Mode::twice:
            return sendFrame(fd, answer) && sendFrame(fd, answer);
        case Mode::oversize: {
            std::uint32_t length = xpc::maxFrameLength + 1;
            // The length is written big-endian, most significant byte first, as a 4-byte frame
            // header.
            const char header[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                                    static_cast<char>(length >> 8), static_cast<char>(length)};
            bool sent = xpc::writeAll(fd, std::string_view(header, 4)) == xpc::IOStatus::ok &&
                        xpc::writeAll(fd, std::string(4096, 'x')) == xpc::IOStatus::ok;
            // Holding the connection open leaves the client to act on the announced length alone.
            waitForClientToLeave(fd);
            return sent;
        }
    }
    return false;
}

}  // namespace

void converse(int fd, int number, AgentContext& context) {
    context.log.write({{"event", "connection"}, {"connection", number}});
    std::string selector;
    std::string body;
    // A call is exactly two frames, selector then body; anything short of both is logged and
    // dropped without a reply.
    if (xpc::readFrame(fd, selector) != xpc::IOStatus::ok || xpc::readFrame(fd, body) != xpc::IOStatus::ok) {
        context.log.write({{"event", "incomplete call"}, {"connection", number}});
        ::close(fd);
        return;
    }
    if (selector != xpc::sendReplySelector) {
        context.log.write({{"event", "unknown selector"}, {"connection", number}, {"selector", selector}});
        ::close(fd);
        return;
    }

    std::string answer;
    const Misbehaviour* misbehaviour = nullptr;
    json event = {{"event", "request"}, {"connection", number}};
    try {
        morvessa::AgentRequest request = morvessa::decodeRequest(body);
        // The decoded case's name is used in the log and also keys the misbehaviour rules.
        const char* caseName = requestCaseNames.at(request.caseIndex());
        event["request"] = caseName;
        event["body"] = json::parse(body);
        // The rule is looked up before answering, so the per-case count grows for every decoded
        // request, whatever the rule does.
        misbehaviour = context.misbehaviours.forRequest(caseName);
        morvessa::AgentResponse response = context.vault.answer(request);
        event["answer"] = responseCaseNames.at(response.caseIndex());
        answer = morvessa::encode(response);
    } catch (const morvessa::DecodingError& e) {
        event["request"] = nullptr;
        event["error"] = e.what();
        // An undecodable body still gets a failure answer. No rule is consulted for it, so it does
        // not count toward any CASE#N.
        answer = morvessa::encode(morvessa::AgentResponse::failure(
            morvessa::AgentError::failed("The agent could not read the request.")));
    }
    if (misbehaviour != nullptr) event["misbehaviour"] = misbehaviour->text;
    context.log.write(event);

    // The reply's bytes are never logged, only whether all of them were written.
    bool sent = reply(fd, misbehaviour, answer);
    context.log.write({{"event", "finished"}, {"connection", number}, {"written", sent}});
    ::close(fd);
}

}  // namespace agent
