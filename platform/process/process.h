#pragma once
// Starting another program and waiting for it to end.
//
// Programs are started straight from an argument vector, never through a
// shell: spaces, quotes, '$' or ';' in an argument reach the child as they are.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a child process ended.
struct ExitStatus {
    int code = 0;    // the exit code when the process returned or called exit
    int signal = 0;  // the signal that ended it, 0 when it exited by itself

    bool exited() const { return signal == 0; }
    bool operator==(const ExitStatus&) const = default;
};

// A started child process. Move-only; one thread uses one object.
class Process {
public:
    // Starts `program` with `arguments` (argv[1] onwards; argv[0] is the
    // program as given). A program name without '/' is looked up in PATH.
    // On failure the result is empty and error() says why.
    static Process start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Does not end the child: like a closed handle, the program runs on.
    // A child still running is reaped in the background so it leaves no zombie.
    ~Process();

    explicit operator bool() const { return pid_ > 0; }
    int pid() const { return pid_; }
    const std::string& error() const { return error_; }

    // Waits up to `timeout` for the child to end. Empty when it is still
    // running (or was never started).
    std::optional<ExitStatus> wait_for(std::chrono::milliseconds timeout);
    // Waits until the child ends.
    std::optional<ExitStatus> wait();
    // True once the child has ended and been waited for.
    bool finished() const { return status_.has_value(); }

    // Sends `signal` (default SIGKILL) to a child that has not been waited for.
    bool kill(int signal = SIGKILL);

private:
    void release() noexcept;
    bool reap(int options);

    int pid_ = 0;
    int pidfd_ = -1;  // readable once the child ends; -1 where the kernel has none
    std::optional<ExitStatus> status_;
    std::string error_;
};

}  // namespace platform
