/*
 * Starts a program with redirected output, waits for it to end and gathers its time and memory
 * figures. run_child fills in the result only after both the spawn and the wait have succeeded, so
 * on failure the caller gets the defaults with started false. It blocks until the child ends and
 * has no time limit. find_on_path supplies the full path that run_child needs.
 */
#include "bench/child_run.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>

extern char** environ;

namespace {

void send_to(posix_spawn_file_actions_t& actions, int fd, const std::string& path) {
    if (path.empty())
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

}  // namespace

ChildRun run_child(const std::string& program, const std::vector<std::string>& args, const std::string& errorPath,
                   const std::string& outputPath) {
    ChildRun run;
    std::vector<char*> argv;
    // The array borrows its strings from program and args, which outlive the spawn. By convention
    // the first entry is the program itself, and a null pointer must end the list.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    send_to(actions, STDOUT_FILENO, outputPath);
    send_to(actions, STDERR_FILENO, errorPath);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so a bare name would be taken relative to the current
    // folder.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier children do not distort the figures.
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.started = true;
    // A child ended by a signal has no exit code: it reports -1 with started true.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    auto seconds_of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    return run;
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The bound includes the end of the string so that an empty last entry counts: "/bin:" tries
    // /bin and then the current folder.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}
