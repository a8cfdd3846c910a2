/*
 * Starts one helper program and later ends it, holding its process in between. End asks politely
 * first, forces the end after two seconds, and forgets the process in either case, so Start can be
 * used again.
 */
#include "control/verify/machine3d/start_wait_program.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace machine3d {

std::vector<std::string> StartWaitProgram::Arguments(const StartWaitOptions& options, int processId, bool first) {
    return {"/P=" + std::to_string(processId), "/A=" + options.selfName, "/M=" + options.mutexName,
            "/F=" + options.cfgFile, "/H=" + std::to_string(first ? 1 : 0)};
}

std::string StartWaitProgram::Start(const StartWaitOptions& options, bool first) {
    // A second start while one is held counts as success and launches nothing.
    if (process_) return {};
    std::filesystem::path program = options.program;
    // A name found in programFolder wins; otherwise it is passed on unchanged.
    if (options.program.find('/') == std::string::npos && !options.programFolder.empty()) {
        const std::filesystem::path beside = std::filesystem::path(options.programFolder) / options.program;
        std::error_code error;
        if (std::filesystem::exists(beside, error)) program = beside;
    }
    platform::Process started = platform::Process::start(program, Arguments(options, ::getpid(), first));
    if (!started) return started.error().empty() ? std::string("cannot start ") + options.program : started.error();
    process_.emplace(std::move(started));
    return {};
}

std::string StartWaitProgram::End() {
    if (!process_) return {};
    std::string failure;
    if (!process_->finished()) {
        // The program may exit between the two checks, so a failed signal counts as a failure only
        // if it is still running.
        if (!process_->kill(SIGTERM) && !process_->finished()) failure = "the program could not be signalled";
        // A bounded wait: a program that ignores the request is killed.
        if (!process_->wait_for(std::chrono::milliseconds(2000))) {
            process_->kill(SIGKILL);
            process_->wait_for(std::chrono::milliseconds(2000));
        }
    }
    process_.reset();
    return failure;
}

}  // namespace machine3d
