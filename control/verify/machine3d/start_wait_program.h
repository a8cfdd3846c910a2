#pragma once
// The start-wait program: a small window the model shows while the 3D
// control loads the machine (Pellmora). It is started from an argument
// vector and ended by its own process id only.

#include <optional>
#include <string>

#include "platform/process/process.h"

namespace machine3d {

struct StartWaitOptions {
    std::string program = "Pellmora";  // a name without '/' is looked up beside this program, then in PATH
    std::string programFolder;         // where the named program lives
    std::string selfName;              // this program's file name
    std::string mutexName = "MivoAppMutex";
    std::string cfgFile;  // the 3D.CFG path
};

class StartWaitProgram {
public:
    ~StartWaitProgram() { End(); }
    // The argument vector of the program (after its name).
    static std::vector<std::string> Arguments(const StartWaitOptions& options, int processId, bool first);
    // Empty on success, else the text of the failure.
    std::string Start(const StartWaitOptions& options, bool first);
    // Ends and reaps the started program only; empty on success.
    std::string End();
    bool Running() const { return process_.has_value(); }
    int Pid() const { return process_ ? process_->pid() : 0; }

private:
    std::optional<platform::Process> process_;
};

}  // namespace machine3d
