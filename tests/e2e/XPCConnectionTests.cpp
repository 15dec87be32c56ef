// The connection layer over a service socket served by the test itself.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "AgentClientTesting.hpp"
#include "CLIProtocol/AgentConnection.hpp"
#include "LocalService.hpp"
#include "MorvessaCLI/AgentInterface.hpp"
#include "XPC/Connection.hpp"
#include "XPC/Frames.hpp"
#include "XPC/ServicePath.hpp"

namespace {

using namespace std::chrono_literals;
using morvessa::AgentClientError;
using morvessa::AgentRequest;
using morvessa::AgentResponse;

// The client finds this name under XDG_RUNTIME_DIR. LocalService binds its socket under the same
// name in its own directory.
const std::string service(morvessa::AgentService::machServiceName);

struct Received {
    std::string selector, body;
};

// Reads the call's two frames.
Received readCall(int fd) {
    // Selector frame first, then body. EXPECT is used because gtest's ASSERT can only return from
    // void functions.
    Received r;
    EXPECT_EQ(xpc::readFrame(fd, r.selector), xpc::IOStatus::ok);
    EXPECT_EQ(xpc::readFrame(fd, r.body), xpc::IOStatus::ok);
    return r;
}

// What one call on a fresh connection ended with: the reply, or the error
// handler's call; and on which thread.
struct CallEnd {
    // The once_flag in callOnce makes exactly one of reply and error set, whichever callback ran
    // first.
    std::optional<std::string> reply;
    std::optional<std::string> error;
    std::thread::id thread;
};

// XDG_RUNTIME_DIR must be set before the connection is made, since the socket path is taken from
// it.
CallEnd callOnce(const std::string& dir, const std::string& argument) {
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    xpc::Connection connection(service, xpc::ConnectionOptions::none);
    connection.setRemoteObjectInterface(morvessa::agentXPCInterface());
    connection.resume();
    // Both callbacks share the promise and flag through shared_ptr, so they stay alive for as long
    // as the connection keeps the callbacks. call_once matters because a second set_value on a
    // promise throws.
    auto ended = std::make_shared<std::promise<CallEnd>>();
    auto once = std::make_shared<std::once_flag>();
    auto proxy = connection.remoteObjectProxyWithErrorHandler([ended, once](const xpc::Error& e) {
        std::call_once(*once, [&] { ended->set_value({std::nullopt, e.description, std::this_thread::get_id()}); });
    });
    auto agent = std::dynamic_pointer_cast<morvessa::AgentXPCProtocol>(proxy);
    EXPECT_NE(agent, nullptr);
    agent->send(argument, [ended, once](std::string reply) {
        std::call_once(*once, [&] { ended->set_value({reply, std::nullopt, std::this_thread::get_id()}); });
    });
    auto future = ended->get_future();
    // Ten seconds only bounds a hang; every case here is expected to end at once.
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    CallEnd end = future.get();
    connection.invalidate();
    return end;
}

TEST(XPCConnection, SendsSelectorAndArgumentAsTwoFramesAndRepliesOnItsOwnThread) {
    std::promise<Received> seen;
    // The handler runs on the service's conversation thread and hands what it read back through
    // the promise.
    testsupport::LocalService local(service, [&](int fd, int) {
        seen.set_value(readCall(fd));
        xpc::writeAll(fd, xpc::encodeFrame("the reply"));
    });
    CallEnd end = callOnce(local.dir(), "the request");
    EXPECT_EQ(end.reply, "the reply");
    // The reply block runs on a thread of the connection's, not on the caller's.
    EXPECT_NE(end.thread, std::this_thread::get_id());
    Received r = seen.get_future().get();
    EXPECT_EQ(r.selector, "send:reply:");
    EXPECT_EQ(r.body, "the request");
}

TEST(XPCConnection, FramesUpToTheLimitPassAndLongerOnesFail) {
    // Two rows: exactly maxFrameLength bytes must arrive whole; one byte more must end in the
    // error handler instead.
    for (std::uint32_t length : {xpc::maxFrameLength, xpc::maxFrameLength + 1}) {
        SCOPED_TRACE(length);
        testsupport::LocalService local(service, [&](int fd, int) {
            readCall(fd);
            std::string frame = xpc::encodeFrame(std::string(length, 'x'));
            xpc::writeAll(fd, frame);
        });
        CallEnd end = callOnce(local.dir(), "{}");
        if (length == xpc::maxFrameLength) {
            ASSERT_TRUE(end.reply);
            EXPECT_EQ(end.reply->size(), length);
        } else {
            EXPECT_TRUE(end.error);
        }
    }
}

TEST(XPCConnection, AProxyWithoutTheAgentInterfaceDoesNotSpeakItsProtocol) {
    xpc::Connection connection(service, xpc::ConnectionOptions::none);
    connection.resume();
    auto proxy = connection.remoteObjectProxyWithErrorHandler([](const xpc::Error&) {});
    EXPECT_NE(proxy, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<morvessa::AgentXPCProtocol>(proxy), nullptr);
    connection.invalidate();
}

TEST(XPCConnection, InvalidatingAPendingCallCallsItsErrorHandlerLate) {
    std::promise<void> called;
    // After the call, the handler drains the socket until recv returns 0 or fails. The service end
    // thus stays open, holding the call unanswered, until the client closes its end.
    testsupport::LocalService local(service, [&](int fd, int) {
        readCall(fd);
        called.set_value();
        char byte;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    });
    ::setenv("XDG_RUNTIME_DIR", local.dir().c_str(), 1);
    xpc::Connection connection(service, xpc::ConnectionOptions::none);
    connection.setRemoteObjectInterface(morvessa::agentXPCInterface());
    connection.resume();
    std::atomic<int> errors = 0, replies = 0;
    auto proxy = connection.remoteObjectProxyWithErrorHandler([&](const xpc::Error&) { ++errors; });
    std::dynamic_pointer_cast<morvessa::AgentXPCProtocol>(proxy)->send("{}", [&](std::string) { ++replies; });
    called.get_future().wait();  // the service holds the call, unanswered
    connection.invalidate();  // returns once the connection's thread is done
    // Invalidating a pending call runs its error handler once and its reply block never.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(replies, 0);
}

TEST(XPCConnection, SocketsAreClosedOnExec) {
    std::promise<void> called;
    std::promise<void> release;
    // A shared_future lets the handler wait on its own copy while the test keeps the promise for
    // release.
    auto released = release.get_future().share();
    testsupport::LocalService local(service, [&](int fd, int) {
        readCall(fd);
        called.set_value();
        released.wait();
    });
    // The sending blocks until the service answers, so it runs on another thread while this one
    // inspects the open descriptors.
    auto pending = std::async(std::launch::async, [&] {
        ::setenv("XDG_RUNTIME_DIR", local.dir().c_str(), 1);
        try {
            // The handler reads the call and never writes a reply, so this sending may end in an
            // AgentClientError, which is expected and ignored.
            morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), 5s);
        } catch (const AgentClientError&) {
        }
    });
    called.get_future().wait();
    int sockets = 0;
    // Every socket descriptor open in this process must carry FD_CLOEXEC, so a program started by
    // exec inherits none. The listener and accepted sockets get it from SOCK_CLOEXEC; the client's
    // own socket comes from the code under test.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error);
        // Descriptors whose link cannot be read, or that are not sockets, are skipped.
        if (error || target.string().rfind("socket:", 0) != 0) continue;
        ++sockets;
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "fd " << fd;
    }
    EXPECT_GE(sockets, 2);  // the listener, the service's end and the client's end
    release.set_value();
    pending.get();
}

// A peer that leaves while the request is still being written: an ordinary
// failed connection, never a death by SIGPIPE.
TEST(XPCConnection, APeerThatLeavesMidRequestIsAnErrorNotASignal) {
    // Restores the default SIGPIPE action, which ends the process on a write to a closed socket,
    // so the test passes only if the client's writes never raise it.
    std::signal(SIGPIPE, SIG_DFL);
    // The service shuts its socket both ways without reading anything.
    testsupport::LocalService local(service, [](int fd, int) { ::shutdown(fd, SHUT_RDWR); });
    // An 8 MiB argument keeps the client writing after the peer has gone.
    CallEnd end = callOnce(local.dir(), std::string(8 * 1024 * 1024, 'r'));
    EXPECT_TRUE(end.error);
}

// Whatever bytes come back, the sending ends with an answer or invalidResponse.
TEST(XPCConnection, RepliesOfAnyBytesNeverCrash) {
    // A fixed seed gives the same replies on every run, so a failure reported with its index can
    // be reproduced.
    std::mt19937 random(42);
    // Hand-picked replies: empty, JSON null, empty object and array, a bare case, a lone NUL byte,
    // a lone surrogate escape, and a byte that is not valid UTF-8.
    std::vector<std::string> replies = {"", "null", "{}", "[]", "{\"done\":{}}", std::string(1, '\0'),
                                        "{\"value\":{\"_0\":\"\\ud800\"}}", "{\"value\":{\"_0\":\"\xff\"}}"};
    for (int i = 0; i < 200; ++i) {
        // Random lengths from 0 to 63 bytes.
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        replies.push_back(bytes);
    }
    // Atomic because each connection's handler runs on its own thread; next++ hands the
    // connections their replies in order.
    std::atomic<std::size_t> next = 0;
    testsupport::LocalService local(service, [&](int fd, int) {
        readCall(fd);
        xpc::writeAll(fd, xpc::encodeFrame(replies.at(next++)));
    });
    ::setenv("XDG_RUNTIME_DIR", local.dir().c_str(), 1);
    // One sending per reply; any error other than invalidResponse fails the test with the reply's
    // index.
    for (std::size_t i = 0; i < replies.size(); ++i) {
        try {
            morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), 5s);
        } catch (const AgentClientError& error) {
            EXPECT_EQ(error, AgentClientError::invalidResponse()) << i;
        }
    }
}

TEST(XPCServicePath, RuntimeDirectoryWhenAbsoluteElseTheUsersRunDirectory) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copies the value, because setenv may invalidate the pointer getenv returned.
    std::string restore = saved ? saved : "";
    // Expected result whenever XDG_RUNTIME_DIR is not absolute: "/run/user/<euid>/N".
    std::string fallback = "/run/user/" + std::to_string(::geteuid()) + "/N";
    ::setenv("XDG_RUNTIME_DIR", "/tmp/x", 1);
    EXPECT_EQ(xpc::servicePath("N"), "/tmp/x/N");
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(xpc::servicePath("N"), fallback);
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(xpc::servicePath("N"), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(xpc::servicePath("N"), fallback);
    if (saved) ::setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
}

}  // namespace
