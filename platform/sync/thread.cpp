#include "platform/sync/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// A lower nice value, never a real-time policy: a busy real-time thread
// could starve the rest of a small machine, user interface included.
int nice_for(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::AboveNormal: return -2;
    case ThreadPriority::Highest: return -5;
    case ThreadPriority::TimeCritical: return -10;
    case ThreadPriority::Normal: break;
    }
    return 0;
}

void apply_priority(ThreadPriority priority) {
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
