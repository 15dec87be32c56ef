#include "XPC/ConnectionThreads.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace xpc {

namespace {

struct PoolThread {
    int wakeFd = -1;
    std::condition_variable given;  // work was handed to this thread while idle
    ThreadWork work;                // under the pool's mutex while the thread is idle
};

// A new eventfd, never one of the standard descriptors: it lives as long as
// its thread, and a process started with standard output closed must not
// find its output going into it.
int wakeDescriptor() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

class Pool {
public:
    void run(ThreadWork work) {
        {
            std::unique_lock lock(mutex_);
            if (!idle_.empty()) {
                // The thread that went idle last: its stack and caches are the warmest.
                PoolThread* thread = idle_.back();
                idle_.pop_back();
                thread->work = std::move(work);
                lock.unlock();
                thread->given.notify_one();
                return;
            }
        }
        auto* thread = new PoolThread;
        thread->wakeFd = wakeDescriptor();
        if (thread->wakeFd < 0) {
            int error = errno;
            delete thread;
            throw std::system_error(error, std::generic_category(), "eventfd");
        }
        thread->work = std::move(work);
        try {
            std::thread(&Pool::serve, this, thread).detach();
        } catch (...) {
            ::close(thread->wakeFd);
            delete thread;
            throw;
        }
    }

private:
    // A pool thread: runs its work, then waits idle for the next.
    void serve(PoolThread* self) {
        for (;;) {
            self->work(self->wakeFd);
            self->work = nullptr;  // whatever the work held goes now, not when the next comes
            std::unique_lock lock(mutex_);
            idle_.push_back(self);
            self->given.wait(lock, [self] { return static_cast<bool>(self->work); });
        }
    }

    std::mutex mutex_;
    std::vector<PoolThread*> idle_;
};

// Never destroyed: idle threads wait on its mutex and condition variables
// while the process's static objects are destroyed at exit.
Pool& pool() {
    static Pool& shared = *new Pool;
    return shared;
}

}  // namespace

void runOnConnectionThread(ThreadWork work) { pool().run(std::move(work)); }

void resetWake(int wakeFd) {
    std::uint64_t count = 0;
    while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace xpc
