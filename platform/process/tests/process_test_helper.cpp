// Started by the process tests.
//   echo FILE ARGS...  writes its process id and each argument to FILE,
//                      each followed by a NUL byte
//   exit N             ends with exit code N
//   block              waits until a signal ends it
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unistd.h>

#include "platform/process/self.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "echo" && argc > 2) {
        std::ofstream out(argv[2], std::ios::binary);
        out << platform::current_process_id() << '\0';
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << '\0';
        }
        return out ? 0 : 2;
    }
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "block") {
        for (;;) {
            ::pause();
        }
    }
    return 100;
}
