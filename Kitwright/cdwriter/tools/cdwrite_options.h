#pragma once
// The command line of cdwrite.

#include <optional>
#include <string>

namespace cdw {

struct CdwriteOptions {
    enum class Action { list, image, burn } action = Action::list;
    bool simulated = false;
    bool close_disc = false;
    bool test_write = false;
    int drive = 0;
    std::string volume = "INSTALL";
    std::string folder;
    std::string image;  // --image FILE: where the image goes
    std::string dump;   // --dump FILE: the simulated disc's sectors after a burn
    std::string boot;   // --boot FILE: a 1.44 MB floppy image
};

// The options, or nothing with `error` set to what is wrong.
std::optional<CdwriteOptions> parse_cdwrite_options(int argc, char** argv, std::string& error);
extern const char* const kCdwriteUsage;

}  // namespace cdw
