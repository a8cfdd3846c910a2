// verifyncp dump FILE          lists the records of a verification file
// verifyncp render FILE OUT.png draws the recording as a centre-line picture
//                               with the default settings (offscreen)
#include <cstdio>
#include <cstring>
#include <string>

#include "control/verify/record_listing.h"
#include "control/verify/ui/picture_render.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: verifyncp dump FILE\n"
                 "       verifyncp render FILE OUT.png [WIDTH HEIGHT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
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
