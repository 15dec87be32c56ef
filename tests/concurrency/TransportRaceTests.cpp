// Reply, error handler and time-out racing for the same sending: whichever
// comes first resumes the sender, exactly once, and the others do nothing.
// ThreadSanitizer runs these too.
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "AgentClientTesting.hpp"
#include "CLIProtocol/AgentConnection.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/ResumeOnce.hpp"
#include "LocalService.hpp"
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
        morvessa::ResumeOnce guard(continuation);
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
        auto outcome = continuation.take();
        (std::holds_alternative<std::string>(outcome) ? replies : errors)++;
    }
    EXPECT_EQ(replies + errors, rounds);
}

// Answers, fails or stays silent at random, after a random short delay.
void racingConversation(int fd, int number) {
    std::mt19937 random(number);
    int choice = static_cast<int>(random() % 3);
    auto delay = std::chrono::microseconds(random() % 3000);
    std::string selector, body;
    if (xpc::readFrame(fd, selector) != xpc::IOStatus::ok || xpc::readFrame(fd, body) != xpc::IOStatus::ok) return;
    std::this_thread::sleep_for(delay);
    if (choice == 0) {
        xpc::writeAll(fd, xpc::encodeFrame(morvessa::encode(AgentResponse::status(morvessa::AgentStatus()))));
    } else if (choice == 2) {
        char byte;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    }
}

TEST(TransportRace, EverySendingEndsExactlyOnceWhateverComesFirst) {
    testsupport::LocalService service(std::string(morvessa::AgentService::machServiceName), racingConversation);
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
