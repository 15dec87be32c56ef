// The threads on which connections run their calls and handlers: one shared
// set for the whole process, like a dispatch pool. Work given to it runs on an
// idle thread, or on a new one when none is idle, and never on the thread that
// gave it; when the work returns, its thread goes back to the idle set for the
// next. A command such as `run` makes hundreds of exchanges one after the
// other; they all run on one thread instead of starting hundreds.
//
// Idle threads wait until the process ends: they hold nothing that the end of
// the process waits for, and an exec ends them.
#pragma once

#include <functional>

namespace xpc {

// Work for a connection thread. It gets the thread's wake descriptor, an
// eventfd that another thread may write to interrupt the work's waits
// (readable once written); whoever writes to it must see that the thread
// reads it back (resetWake) before the thread takes other work.
using ThreadWork = std::function<void(int wakeFd)>;

// Runs `work` on an idle connection thread, or on a new one. Returns at once.
// Throws std::bad_alloc when memory runs out, a new thread's stack included,
// and std::system_error when no new thread can be had for another reason (no
// descriptor left for its wake, a limit on threads).
void runOnConnectionThread(ThreadWork work);

// Called by work in its last steps, which must not wait on anything: its
// thread counts as idle from now on, so that work given to the pool once this
// work has reported its end goes to this thread (and starts when this work
// returns) instead of starting another thread. Does nothing on other threads.
void connectionThreadIsFinishing();

// Empties a wake descriptor that was written to, so that its next wait blocks.
void resetWake(int wakeFd);

}  // namespace xpc
