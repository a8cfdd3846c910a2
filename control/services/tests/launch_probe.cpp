// A program the command-line tests start in place of real programs: it
// writes its arguments, one a line, and whether the instance lock named by
// its last argument was free, to "probe.out" beside the path it was started
// by, then exits.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/services/cmdline/single_instance.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::path(argv[0]).parent_path();
    std::string text;
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
    if (argc > 1) {
        const auto lock = shell::instance_lock_path(argv[argc - 1]);
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        text += free ? "lock:free\n" : "lock:held\n";
    }
    const auto temp = folder / "probe.out.tmp";
    std::ofstream(temp) << text;
    std::filesystem::rename(temp, folder / "probe.out");
    return 0;
}
