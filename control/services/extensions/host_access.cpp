/*
 * Holds the few process-wide values through which the exported functions reach the rest of the
 * program. Single values are atomics that can be read without a lock, while the quit callback, a
 * larger object, has a mutex.
 */
#include "control/services/extensions/host_access.h"

#include <atomic>
#include <mutex>

namespace shell {
namespace {

std::atomic<NextMoveHostAccess*> nextmove{nullptr};
std::atomic<int> run_mode{kRunModeIdle};
std::atomic<uintptr_t> main_window{0};
std::mutex quit_mutex;
std::function<void()> quit_request;

}  // namespace

// Only the pointer is stored; the installer keeps ownership of the object.
void set_nextmove_host_access(NextMoveHostAccess* access) { nextmove.store(access); }
NextMoveHostAccess* nextmove_host_access() { return nextmove.load(); }

void set_host_run_mode(int mode) { run_mode.store(mode); }
int host_run_mode() { return run_mode.load(); }

void set_host_main_window(uintptr_t handle) { main_window.store(handle); }
uintptr_t host_main_window() { return main_window.load(); }

void set_host_quit_request(std::function<void()> quit) {
    std::lock_guard guard(quit_mutex);
    quit_request = std::move(quit);
}

void request_host_quit() {
    std::function<void()> quit;
    {
        std::lock_guard guard(quit_mutex);
        // Calling a copy after the lock is released lets the callback install another one without
        // deadlock.
        quit = quit_request;
    }
    if (quit) quit();
}

}  // namespace shell
