#include "XPC/ConnectionThreads.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace xpc {

namespace {

struct PoolThread {
    int wakeFd = -1;
    // Under the pool's mutex:
    std::condition_variable given;  // work was handed to this thread
    ThreadWork work;                // handed over, not yet started
    bool listedIdle = false;        // in the pool's idle list
    PoolThread* nextIdle = nullptr; // the thread listed idle before this one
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

// Whether a new thread's stack, of the size a thread gets by default with
// its guard and a margin for its control block and thread-local storage, can
// be mapped now. A thread that could not be created for lack of memory (an
// address-space limit, an exhausted machine) is told apart this way from one
// refused by a limit on threads: the system gives the same error for both.
bool threadStackFits() {
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) != 0) return true;
    std::size_t stack = 0, guard = 0;
    ::pthread_attr_getstacksize(&defaults, &stack);
    ::pthread_attr_getguardsize(&defaults, &guard);
    ::pthread_attr_destroy(&defaults);
    const std::size_t size = stack + guard + 64 * 1024;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) return errno != ENOMEM;
    ::munmap(mapped, size);
    return true;
}

class Pool {
public:
    void run(ThreadWork work) {
        {
            std::unique_lock lock(mutex_);
            if (idle_ != nullptr) {
                // The thread that went idle last: its stack and caches are the warmest.
                PoolThread* thread = idle_;
                idle_ = thread->nextIdle;
                thread->listedIdle = false;
                thread->work = std::move(work);
                lock.unlock();
                thread->given.notify_one();
                return;
            }
        }
        auto thread = std::make_unique<PoolThread>();
        thread->wakeFd = wakeDescriptor();
        if (thread->wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        thread->work = std::move(work);
        try {
            start(thread.get());
        } catch (...) {
            ::close(thread->wakeFd);
            throw;
        }
        thread.release();  // lives as long as the process
    }

    void finishing(PoolThread* thread) {
        std::lock_guard guard(mutex_);
        listIdle(thread);
    }

private:
    // The default stack size and malloc arenas: with threads reused, a
    // thread's stack mapping and its first allocation's new arena are paid
    // once per thread, not per exchange, and neither a smaller stack nor a
    // single arena (mallopt M_ARENA_MAX) made a measurable difference to a
    // whole `read` (two exchanges) against the agent.
    void start(PoolThread* thread) {
        try {
            std::thread(&Pool::serve, this, thread).detach();
        } catch (const std::system_error& error) {
            if (error.code() == std::errc::resource_unavailable_try_again && !threadStackFits()) {
                throw std::bad_alloc();
            }
            throw;
        }
    }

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
    // the last stays off the list. Listing allocates nothing: a pool thread
    // that ran out of memory here would have nowhere to report it.
    void listIdle(PoolThread* thread) {
        if (thread->listedIdle || thread->work) return;
        thread->nextIdle = idle_;
        idle_ = thread;
        thread->listedIdle = true;
    }

    std::mutex mutex_;
    PoolThread* idle_ = nullptr;  // the idle threads, the one that went idle last first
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
