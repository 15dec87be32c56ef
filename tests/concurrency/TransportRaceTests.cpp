// Reply, error handler and time-out racing for the same sending: whichever
// comes first resumes the sender, exactly once, and the others do nothing.
// ThreadSanitizer runs these too.
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "AgentClientTesting.hpp"
#include "CLIProtocol/AgentConnection.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/ResumeOnce.hpp"
#include "XPC/Frames.hpp"

namespace {

using morvessa::AgentClientError;
using morvessa::AgentRequest;
using morvessa::AgentResponse;
using namespace std::chrono_literals;

TEST(ResumeOnce, OfThreeRacingCallsExactlyOneResumes) {
    constexpr int rounds = 2000;
    int replies = 0;
    int errors = 0;
    for (int round = 0; round < rounds; ++round) {
        morvessa::WaitingContinuation continuation;
        auto resumed = continuation.get_future();
        morvessa::ResumeOnce guard(std::move(continuation));
        std::barrier start(3);
        std::thread reply([&] {
            start.arrive_and_wait();
            guard.resumeReturning("bytes");
        });
        std::thread handler([&] {
            start.arrive_and_wait();
            guard.resumeThrowing(AgentClientError::unavailable());
        });
        std::thread timeout([&] {
            start.arrive_and_wait();
            guard.resumeThrowing(AgentClientError::notResponding());
        });
        reply.join();
        handler.join();
        timeout.join();
        auto outcome = resumed.get();
        (std::holds_alternative<std::string>(outcome) ? replies : errors)++;
    }
    EXPECT_EQ(replies + errors, rounds);
}

// A service in this process that answers, fails or stays silent at random,
// after a random short delay.
class RacingService {
public:
    RacingService() {
        char pattern[] = "/tmp/morvessa-race-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::string path = dir_ + "/" + std::string(morvessa::AgentService::machServiceName);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 128), 0);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~RacingService() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (auto& t : conversations_) t.join();
        ::close(listener_);
        std::filesystem::remove_all(dir_);
    }

    const std::string& dir() const { return dir_; }

private:
    void acceptLoop() {
        std::mt19937 random(7);
        for (;;) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            int choice = static_cast<int>(random() % 3);
            auto delay = std::chrono::microseconds(random() % 3000);
            conversations_.emplace_back([fd, choice, delay] {
                std::string selector, body;
                if (xpc::readFrame(fd, selector) == xpc::IOStatus::ok && xpc::readFrame(fd, body) == xpc::IOStatus::ok) {
                    std::this_thread::sleep_for(delay);
                    if (choice == 0) {
                        auto reply = morvessa::encode(AgentResponse::status(morvessa::AgentStatus()));
                        xpc::writeAll(fd, xpc::encodeFrame(reply));
                    } else if (choice == 2) {
                        char byte;
                        while (::recv(fd, &byte, 1, 0) > 0) {
                        }
                    }
                }
                ::close(fd);
            });
        }
    }

    std::string dir_;
    int listener_ = -1;
    std::thread acceptor_;
    std::vector<std::thread> conversations_;
};

TEST(TransportRace, EverySendingEndsExactlyOnceWhateverComesFirst) {
    RacingService service;
    ::setenv("XDG_RUNTIME_DIR", service.dir().c_str(), 1);
    std::atomic<int> answers = 0, unavailable = 0, notResponding = 0;
    constexpr int senders = 4;
    constexpr int sendingsEach = 60;
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            std::mt19937 random(s);
            for (int i = 0; i < sendingsEach; ++i) {
                // Mostly time-outs as short as the service's delays, so that they race;
                // every fourth one long enough for a slow (sanitized) build to answer.
                auto timeout = i % 4 == 0 ? std::chrono::microseconds(200'000)
                                          : std::chrono::microseconds(500 + random() % 2500);
                try {
                    auto answer = morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), timeout);
                    EXPECT_TRUE(answer.is<AgentResponse::Status>());
                    ++answers;
                } catch (const AgentClientError& error) {
                    (error == AgentClientError::unavailable() ? unavailable : notResponding)++;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(answers + unavailable + notResponding, senders * sendingsEach);
    EXPECT_GT(answers, 0);
    EXPECT_GT(notResponding, 0);
    // Let the last time-outs fire on their emptied guards.
    std::this_thread::sleep_for(10ms);
}

}  // namespace
