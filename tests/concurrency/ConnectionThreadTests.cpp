// The threads that connections run their calls on: one set for the process,
// reused from one connection to the next, one thread per connection in flight,
// and invalidation that interrupts and waits for a reused thread as it did for
// a thread of its own. ThreadSanitizer runs these too.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "LocalService.hpp"
#include "XPC/Connection.hpp"
#include "XPC/Frames.hpp"

namespace {

using namespace std::chrono_literals;

const std::string service = "connection-thread-tests";

// A proxy that hands out its messenger, so that tests call the connection
// layer directly.
struct RawProxy : xpc::RemoteObject {
    explicit RawProxy(xpc::Messenger m) : messenger(std::move(m)) {}
    xpc::Messenger messenger;
};

xpc::Interface rawInterface() {
    return {"Raw", [](xpc::Messenger m) { return std::make_shared<RawProxy>(std::move(m)); }};
}

// The kernel's id of the calling thread: unlike std::thread::id, never
// handed to a new thread soon after an old one ended.
pid_t threadID() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// How one call ended: its reply or its error, and the thread it ended on.
struct CallEnd {
    std::optional<std::string> reply;
    std::optional<std::string> error;
    pid_t thread = 0;
};

// One connection with one call in flight. Only the first of the call's
// handlers counts; later ones are counted apart.
class Sending {
public:
    // On the service whose directory useService() set.
    explicit Sending(std::string argument) : connection_(service, xpc::ConnectionOptions::none) {
        connection_.setRemoteObjectInterface(rawInterface());
        connection_.resume();
        ended_ = promise_.get_future();
        auto shared = shared_;
        auto proxy = connection_.remoteObjectProxyWithErrorHandler(
            [shared](const xpc::Error& e) { shared->end({std::nullopt, e.description, threadID()}); });
        std::dynamic_pointer_cast<RawProxy>(proxy)->messenger.send(
            xpc::sendReplySelector, std::move(argument),
            [shared](std::string reply) { shared->end({reply, std::nullopt, threadID()}); });
    }

    CallEnd end() {
        EXPECT_EQ(ended_.wait_for(20s), std::future_status::ready);
        return ended_.get();
    }

    xpc::Connection& connection() { return connection_; }

    int handlerCalls() const {
        std::lock_guard guard(shared_->mutex);
        return shared_->calls;
    }

private:
    struct Shared {
        std::mutex mutex;
        int calls = 0;
        std::promise<CallEnd>* promise = nullptr;
        void end(CallEnd e) {
            std::lock_guard guard(mutex);
            if (calls++ == 0) promise->set_value(std::move(e));
        }
    };
    std::promise<CallEnd> promise_;
    std::future<CallEnd> ended_;
    std::shared_ptr<Shared> shared_ = [this] {
        auto s = std::make_shared<Shared>();
        s->promise = &promise_;
        return s;
    }();
    xpc::Connection connection_;
};

// Points new connections at the test's service; before any sender starts.
void useService(const testsupport::LocalService& local) { ::setenv("XDG_RUNTIME_DIR", local.dir().c_str(), 1); }

// Reads a call's two frames and answers with its argument.
void echo(int fd, int) {
    std::string selector, argument;
    if (xpc::readFrame(fd, selector) != xpc::IOStatus::ok || xpc::readFrame(fd, argument) != xpc::IOStatus::ok) return;
    xpc::writeAll(fd, xpc::encodeFrame(argument));
}

// Waits for the client to close its end, answering nothing.
void drainUntilClosed(int fd) {
    char byte;
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
}

std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(ConnectionThreads, SequentialConnectionsRunOnOneReusedThread) {
    std::size_t threadsBefore = 0;
    {
        testsupport::LocalService local(service, echo);
        // Counted with the service's listening thread (and a sanitizer's
        // own, which starts with the first thread) already running.
        threadsBefore = threadCount();
        useService(local);
        std::optional<pid_t> first;
        for (int i = 0; i < 30; ++i) {
            Sending sending("call " + std::to_string(i));
            CallEnd end = sending.end();
            sending.connection().invalidate();
            EXPECT_EQ(end.reply, "call " + std::to_string(i));
            EXPECT_NE(end.thread, threadID());
            if (!first) first = end.thread;
            EXPECT_EQ(end.thread, *first) << "connection " << i;
        }
    }
    // With the service's threads joined, the one connection thread (or an
    // idle one left by an earlier test) is at most the listener's place.
    EXPECT_LE(threadCount(), threadsBefore);
}

TEST(ConnectionThreads, ConnectionsInFlightAtOnceEachHaveTheirOwnThread) {
    // Each conversation answers only once both calls have arrived: on one
    // shared thread the second call would never be sent.
    std::mutex mutex;
    std::condition_variable arrived;
    int calls = 0;
    testsupport::LocalService local(service, [&](int fd, int) {
        std::string selector, argument;
        if (xpc::readFrame(fd, selector) != xpc::IOStatus::ok || xpc::readFrame(fd, argument) != xpc::IOStatus::ok) {
            return;
        }
        std::unique_lock lock(mutex);
        ++calls;
        arrived.notify_all();
        bool both = arrived.wait_for(lock, 20s, [&] { return calls == 2; });
        lock.unlock();
        xpc::writeAll(fd, xpc::encodeFrame(both ? "together" : "alone"));
    });
    useService(local);
    Sending a("a");
    Sending b("b");
    CallEnd endA = a.end();
    CallEnd endB = b.end();
    EXPECT_EQ(endA.reply, "together");
    EXPECT_EQ(endB.reply, "together");
    EXPECT_NE(endA.thread, endB.thread);
    a.connection().invalidate();
    b.connection().invalidate();
}

TEST(ConnectionThreads, InvalidateInterruptsABlockedReadOnAReusedThreadWhichThenServesTheNext) {
    std::promise<void> secondCallRead;
    testsupport::LocalService local(service, [&](int fd, int number) {
        if (number != 2) return echo(fd, number);
        std::string selector, argument;
        xpc::readFrame(fd, selector);
        xpc::readFrame(fd, argument);
        secondCallRead.set_value();
        drainUntilClosed(fd);
    });
    useService(local);

    Sending warm("warm");
    CallEnd warmEnd = warm.end();
    warm.connection().invalidate();
    ASSERT_EQ(warmEnd.reply, "warm");

    Sending blocked("never answered");
    ASSERT_EQ(secondCallRead.get_future().wait_for(20s), std::future_status::ready);
    blocked.connection().invalidate();  // returns once the thread's work is over
    EXPECT_EQ(blocked.handlerCalls(), 1);
    CallEnd blockedEnd = blocked.end();
    EXPECT_TRUE(blockedEnd.error);
    EXPECT_FALSE(blockedEnd.reply);
    EXPECT_EQ(blockedEnd.thread, warmEnd.thread);

    // The interruption is not left behind for the thread's next connection.
    Sending next("next");
    CallEnd nextEnd = next.end();
    next.connection().invalidate();
    EXPECT_EQ(nextEnd.reply, "next");
    EXPECT_EQ(nextEnd.thread, warmEnd.thread);
}

TEST(ConnectionThreads, AHandlerMayInvalidateItsOwnConnection) {
    testsupport::LocalService local(service, echo);
    useService(local);
    for (int i = 0; i < 20; ++i) {
        xpc::Connection connection(service, xpc::ConnectionOptions::none);
        connection.setRemoteObjectInterface(rawInterface());
        connection.resume();
        std::promise<pid_t> replied;
        auto proxy = connection.remoteObjectProxyWithErrorHandler([](const xpc::Error&) {});
        std::dynamic_pointer_cast<RawProxy>(proxy)->messenger.send(xpc::sendReplySelector, "x", [&](std::string) {
            connection.invalidate();  // from the connection's own thread: must not wait for itself
            replied.set_value(threadID());
        });
        auto future = replied.get_future();
        ASSERT_EQ(future.wait_for(20s), std::future_status::ready) << i;
        EXPECT_NE(future.get(), threadID());
        connection.invalidate();  // waits until the handler has returned
    }
    // The thread went back to the pool and serves the next connection.
    Sending after("after");
    EXPECT_EQ(after.end().reply, "after");
    after.connection().invalidate();
}

TEST(ConnectionThreads, CallsOnAnUnresumedOrInvalidatedConnectionFailOffTheCallersThread) {
    for (bool resumeFirst : {false, true}) {
        SCOPED_TRACE(resumeFirst);
        xpc::Connection connection(service, xpc::ConnectionOptions::none);
        connection.setRemoteObjectInterface(rawInterface());
        if (resumeFirst) {
            connection.resume();
            connection.invalidate();
        }
        std::promise<pid_t> failed;
        auto proxy = connection.remoteObjectProxyWithErrorHandler(
            [&](const xpc::Error&) { failed.set_value(threadID()); });
        std::dynamic_pointer_cast<RawProxy>(proxy)->messenger.send(xpc::sendReplySelector, "x",
                                                                   [](std::string) { ADD_FAILURE(); });
        connection.invalidate();
        auto future = failed.get_future();
        ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
        EXPECT_NE(future.get(), threadID());
    }
}

TEST(ConnectionThreads, ManyConnectionsFromSeveralSendersAllEndOnAsFewThreadsAsAreInFlight) {
    // Every third conversation ends without an answer: an error, not a hang.
    testsupport::LocalService local(service, [](int fd, int number) {
        if (number % 3 != 0) echo(fd, number);
    });
    useService(local);
    constexpr int senders = 4;
    constexpr int sendingsEach = 60;
    std::mutex mutex;
    int replies = 0, errors = 0;
    std::set<pid_t> connectionThreads;
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&] {
            for (int i = 0; i < sendingsEach; ++i) {
                Sending sending("x");
                CallEnd end = sending.end();
                sending.connection().invalidate();
                std::lock_guard guard(mutex);
                EXPECT_EQ(sending.handlerCalls(), 1);
                (end.reply ? replies : errors)++;
                connectionThreads.insert(end.thread);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(replies, senders * sendingsEach * 2 / 3);
    EXPECT_EQ(errors, senders * sendingsEach / 3);
    // A sender starts its next connection only after invalidating the last,
    // so no more than `senders` connections ever want a thread at once.
    EXPECT_LE(connectionThreads.size(), static_cast<std::size_t>(senders));
}

}  // namespace
