// Tolvane: the restart launcher of the control programs.

#include <cstdio>
#include <string>
#include <vector>

#include "control/services/launcher/restart_launcher.h"
#include "platform/process/self.h"

namespace {

// Long enough for a shut-down that saves configurations and waits for the
// worker threads (up to 10 s), short enough not to linger for ever.
constexpr uint32_t kWaitForInstanceMs = 60000;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    shell::LaunchRequest request;
    std::string problem;
    if (!shell::parse_launch_request(words, request, problem)) {
        std::fprintf(stderr, "Tolvane: %s\n", problem.c_str());
        return 2;
    }
    const int code = shell::run_launch_request(request, platform::executable_folder(), kWaitForInstanceMs, problem);
    if (code != 0) std::fprintf(stderr, "Tolvane: %s\n", problem.c_str());
    return code;
}
