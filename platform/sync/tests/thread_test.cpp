#include "platform/sync/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

using namespace platform;

int policy_of_a_thread_at(ThreadPriority priority) {
    int policy = -1;
    auto worker = start_thread(
        [&] {
            sched_param param{};
            pthread_getschedparam(pthread_self(), &policy, &param);
        },
        priority);
    worker.join();
    return policy;
}

// Whether this process may give a thread a real-time policy at all.
bool real_time_allowed() {
    bool allowed = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

// A time-critical thread (the stepping engine's beat) must wake at its
// deadline ahead of ordinary threads: a real-time policy where the process
// may have one, the highest nice value asked for otherwise.
TEST(Thread, TimeCriticalGetsARealTimePolicyWherePermitted) {
    EXPECT_EQ(policy_of_a_thread_at(ThreadPriority::TimeCritical), real_time_allowed() ? SCHED_FIFO : SCHED_OTHER);
    // The other priorities never take a real-time policy: a busy one could
    // starve the rest of a small machine.
    for (const ThreadPriority p : {ThreadPriority::Normal, ThreadPriority::AboveNormal, ThreadPriority::Highest})
        EXPECT_EQ(policy_of_a_thread_at(p), SCHED_OTHER);
}

}  // namespace
