/*
 * Starts child programs with posix_spawn and collects their exit status with waitpid. start()
 * fills in a pid and, where the kernel offers one, a pidfd; wait_for() and wait() both go through
 * reap(), which stores the status once. From then on the stored status answers every wait and
 * blocks further signals, since the pid may by then belong to another process. Dropping an object
 * whose child still runs hands the reaping to a background thread.
 */
#include "platform/process/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers refer to the strings passed in, so both `program` and `arguments` must outlive the
// returned vector. The two extra places are for argv[0] and the closing null.
std::vector<char*> argument_vector(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// The child starts with every signal at its default action and none blocked,
// whatever this process's threads have set up for themselves.
class CleanSignalAttributes {
public:
    CleanSignalAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        // The mask and the default set above take effect only when their flags are set here.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~CleanSignalAttributes() { posix_spawnattr_destroy(&attributes_); }
    CleanSignalAttributes(const CleanSignalAttributes&) = delete;
    CleanSignalAttributes& operator=(const CleanSignalAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

ExitStatus decode(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return {.code = -1, .signal = WTERMSIG(wait_status)};
    }
    return {.code = WEXITSTATUS(wait_status), .signal = 0};
}

// Through syscall(): the C library's own wrapper lacks C linkage in C++ here.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Rounds up, so 0.3 ms left counts as 1 and the result is 0 only once the deadline has passed. The
// upper clamp keeps the value within int; it shortens a single sleep, not the whole wait, because
// wait_for() loops until the deadline.
int milliseconds_left(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

}  // namespace

Process Process::start(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    Process process;
    const std::string name = program.string();
    if (name.empty()) {
        process.error_ = "no program given";
        return process;
    }
    auto argv = argument_vector(name, arguments);
    CleanSignalAttributes attributes;
    pid_t pid = 0;
    // A name with a folder part is run as given; a bare name is looked up in PATH.
    const bool search_path = name.find('/') == std::string::npos;
    const int result = search_path ? posix_spawnp(&pid, name.c_str(), nullptr, attributes.get(), argv.data(), environ)
                                   : posix_spawn(&pid, name.c_str(), nullptr, attributes.get(), argv.data(), environ);
    // posix_spawn returns the error number itself instead of setting errno. pid_ is still 0 here,
    // so the returned object tests false.
    if (result != 0) {
        process.error_ = "cannot start \"" + name + "\": " + std::strerror(result);
        return process;
    }
    process.pid_ = pid;
    process.pidfd_ = open_pidfd(pid);  // -1 on kernels without it: wait_for polls
    return process;
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      status_(std::exchange(other.status_, std::nullopt)),
      error_(std::move(other.error_)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, 0);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
        error_ = std::move(other.error_);
    }
    return *this;
}

Process::~Process() { release(); }

// Gives up the child without ending it. One that has already ended is reaped at once; otherwise a
// detached thread waits for it, holding its own copy of the pid because this object is about to be
// reset or destroyed.
void Process::release() noexcept {
    if (pid_ > 0 && !status_ && !reap(WNOHANG)) {
        const pid_t pid = pid_;
        std::thread([pid] {
            int ignored = 0;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {}
        }).detach();
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
    pid_ = 0;
    pidfd_ = -1;
    status_.reset();
}

// Returns true once status_ is set. With WNOHANG, waitpid gives 0 for a child that is still
// running, and the result is false; with 0 as `options` the call blocks until the child ends.
bool Process::reap(int options) {
    int wait_status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &wait_status, options);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        status_ = decode(wait_status);
        return true;
    }
    if (result < 0) {
        // Someone else in this process reaped the child: it has ended, how is lost.
        error_ = std::string("cannot wait for the child: ") + std::strerror(errno);
        // A status is stored even here, so that waits return instead of trying again. Code -1
        // marks it as unknown, since WEXITSTATUS gives 0 to 255.
        status_ = ExitStatus{.code = -1, .signal = 0};
        return true;
    }
    return false;
}

std::optional<ExitStatus> Process::wait_for(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) {
        return status_;
    }
    const auto deadline = Clock::now() + timeout;
    // The child is checked before the time, so a timeout of 0 still picks up one that has already
    // ended.
    while (!reap(WNOHANG)) {
        const int left = milliseconds_left(deadline);
        if (left == 0) {
            return std::nullopt;
        }
        if (pidfd_ >= 0) {
            pollfd ended{.fd = pidfd_, .events = POLLIN, .revents = 0};
            ::poll(&ended, 1, left);
        } else {
            // Without a pidfd nothing wakes this thread, so it looks again at least every 5 ms or
            // so, and sooner when less time is left.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
        }
    }
    return status_;
}

std::optional<ExitStatus> Process::wait() {
    if (!status_ && pid_ > 0) {
        reap(0);
    }
    return status_;
}

bool Process::kill(int signal) {
    // Until it is waited for, the pid stays ours (a zombie at worst), so the
    // signal cannot reach an unrelated process that reused the number.
    return pid_ > 0 && !status_ && ::kill(pid_, signal) == 0;
}

}  // namespace platform
