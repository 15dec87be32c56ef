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
    // Under the pool's mutex:
    std::condition_variable given;  // work was handed to this thread
    ThreadWork work;                // handed over, not yet started
    bool listedIdle = false;        // in the pool's idle list
};

// The pool thread that the current thread is, if any.
thread_local PoolThread* currentPoolThread = nullptr;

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
                thread->listedIdle = false;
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
        // The default stack size and malloc arenas: with threads reused, a
        // thread's stack mapping and its first allocation's new arena are paid
        // once per thread, not per exchange, and neither a smaller stack nor a
        // single arena (mallopt M_ARENA_MAX) made a measurable difference to a
        // whole `read` (two exchanges) against the agent.
        try {
            std::thread(&Pool::serve, this, thread).detach();
        } catch (...) {
            ::close(thread->wakeFd);
            delete thread;
            throw;
        }
    }

    void finishing(PoolThread* thread) {
        std::lock_guard guard(mutex_);
        listIdle(thread);
    }

private:
    // A pool thread: runs the work handed to it, then waits idle for more.
    void serve(PoolThread* self) {
        currentPoolThread = self;
        std::unique_lock lock(mutex_);
        for (;;) {
            self->given.wait(lock, [self] { return static_cast<bool>(self->work); });
            ThreadWork current = std::move(self->work);
            self->work = nullptr;
            lock.unlock();
            current(self->wakeFd);
            current = nullptr;  // whatever the work held goes now, not when the next comes
            lock.lock();
            listIdle(self);
        }
    }

    // With the mutex held. A thread that was handed new work while finishing
    // the last stays off the list.
    void listIdle(PoolThread* thread) {
        if (thread->listedIdle || thread->work) return;
        idle_.push_back(thread);
        thread->listedIdle = true;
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

void connectionThreadIsFinishing() {
    if (currentPoolThread != nullptr) pool().finishing(currentPoolThread);
}

void resetWake(int wakeFd) {
    std::uint64_t count = 0;
    while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace xpc
