#pragma once
// Starting worker threads with a scheduling priority.

#include <functional>
#include <thread>

namespace platform {

enum class ThreadPriority { Normal, AboveNormal, Highest, TimeCritical };

// The priority is a wish: an ordinary user may not raise real-time
// priorities on Linux, and the thread then runs at normal priority.
std::thread start_thread(std::function<void()> body, ThreadPriority priority);

}  // namespace platform
