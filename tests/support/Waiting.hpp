// Waits on a condition by polling it: tests wait for a signal (a file, a
// socket, a process's end), never for a fixed time. The limit only catches
// a hang, so it is minutes, long enough for a loaded machine.
//
//   ASSERT_TRUE(testsupport::waitUntil([&] { return std::filesystem::exists(socket); }));
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Polls until `done` holds (true) or the time is up (false).
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::minutes(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
