#include "platform/sync/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// A lower nice value; only time-critical threads ask for a real-time
// policy (see below): a busy real-time thread could starve the rest of a
// small machine, user interface included.
int nice_for(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::AboveNormal: return -2;
    case ThreadPriority::Highest: return -5;
    case ThreadPriority::TimeCritical: return -10;
    case ThreadPriority::Normal: break;
    }
    return 0;
}

// A time-critical thread is a periodic sleeper that must wake at its
// deadline (the stepping engine's beat): under load a nice value still lets
// the scheduler run others first for milliseconds, a real-time policy wakes
// it at once. The lowest real-time priority is enough to come before every
// ordinary thread, and the kernel's real-time throttling keeps a runaway from
// taking a core whole. Refused without the privilege: the nice value stands.
bool use_real_time_policy() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

void apply_priority(ThreadPriority priority) {
    if (priority == ThreadPriority::TimeCritical && use_real_time_policy()) return;
    const int nice_value = nice_for(priority);
    if (nice_value == 0) return;
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    // Refused without the privilege; normal priority is good enough then.
    (void)setpriority(PRIO_PROCESS, tid, nice_value);
}

}  // namespace

std::thread start_thread(std::function<void()> body, ThreadPriority priority) {
    return std::thread([body = std::move(body), priority] {
        apply_priority(priority);
        body();
    });
}

}  // namespace platform
