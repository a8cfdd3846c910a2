// verifyncp dump FILE          lists the records of a verification file
// verifyncp render FILE OUT.png draws the recording as a centre-line picture
//                               with the default settings (offscreen)
// --lathe after the command reads a lathe's records: render draws the
// turning picture, with the [Verify] settings of --profile App.ini.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/lathe/verify/turn_record_file.h"
#include "control/verify/record_listing.h"
#include "control/verify/ui/picture_render.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: verifyncp dump [--lathe] FILE\n"
                 "       verifyncp render FILE OUT.png [WIDTH HEIGHT]\n"
                 "       verifyncp render --lathe [--profile APP.INI] FILE OUT.png [WIDTH HEIGHT]\n");
    return 2;
}

}  // namespace

int fail(const std::string& error) {
    std::fprintf(stderr, "verifyncp: %s\n", error.c_str());
    return 1;
}

// The lathe's commands: the words after "--lathe".
int lathe_main(const std::string& command, std::vector<std::string> words) {
    std::string profile, error;
    if (words.size() >= 2 && words[0] == "--profile") {
        profile = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    if (command == "dump" && words.size() == 1 && profile.empty())
        return lathe_verify::dump_turn_records(words[0], stdout, error) ? 0 : fail(error);
    if (command != "render" || (words.size() != 2 && words.size() != 4)) return usage();
    const int width = words.size() == 4 ? std::atoi(words[2].c_str()) : 640;
    const int height = words.size() == 4 ? std::atoi(words[3].c_str()) : 480;
    if (width <= 0 || height <= 0) return usage();
    return lathe_verify::render_turn_recording(words[0], words[1], width, height, profile, error) ? 0 : fail(error);
}

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (std::strcmp(argv[2], "--lathe") == 0)
        return lathe_main(command, std::vector<std::string>(argv + 3, argv + argc));
    if (command == "dump") {
        std::string error;
        if (!verify::dump_records(argv[2], stdout, error)) {
            std::fprintf(stderr, "verifyncp: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "render" && (argc == 4 || argc == 6)) {
        const int width = argc == 6 ? std::atoi(argv[4]) : 640;
        const int height = argc == 6 ? std::atoi(argv[5]) : 480;
        std::string error;
        if (width <= 0 || height <= 0) return usage();
        if (!verify::render_recording(argv[2], argv[3], width, height, error)) {
            std::fprintf(stderr, "verifyncp: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
