#pragma once
// Runs a command line as a user would, for tests of command-line tools:
// what it printed, what it said on its error output and its exit code.

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform::test {

struct CommandRun {
    std::string output;
    int status = -1;  // the exit code; -1 when the command did not exit
};

// The command line through the shell; its error output goes where the
// command line sends it.
inline CommandRun run_command(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (const size_t got = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// What the command line printed, for tests that look only at that.
inline std::string run_output(const std::string& command) { return run_command(command).output; }

// One shell word, whatever the text holds.
inline std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ToolRun {
    int status = -1;  // the exit code; 124 when the time ran out
    std::string out;
    std::string err;  // only when asked for
};

struct ToolOptions {
    int seconds = 60;         // a tool that never ends is ended then
    std::string environment;  // "NAME=value ..." put before the tool
    bool keepErrors = false;  // keep the error output in `err`
};

// Runs the tool with its arguments (shell words, quoted where they need it).
inline ToolRun run_tool(const std::string& tool, const std::string& arguments, const ToolOptions& options = {}) {
    std::string errors = "/dev/null";
    if (options.keepErrors) {
        char name[] = "/tmp/run-tool-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) return {};
        ::close(fd);
        errors = name;
    }
    const std::string environment = options.environment.empty() ? "" : options.environment + " ";
    const CommandRun run = run_command(environment + "timeout " + std::to_string(options.seconds) + " " +
                                       shell_quoted(tool) + " " + arguments + " 2>" + shell_quoted(errors));
    ToolRun result{run.status, run.output, {}};
    if (options.keepErrors) {
        std::ifstream in(errors, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        result.err = text.str();
        ::unlink(errors.c_str());
    }
    return result;
}

}  // namespace platform::test
