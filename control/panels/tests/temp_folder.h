#pragma once
// A temporary folder for one test, removed with everything in it, with a
// helper to put files into it.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/tests/test_folder.h"

namespace panels_testing {

class TempFolder : public platform::test::TempFolder {
public:
    // The folder with a trailing separator.
    std::string folder() const { return path().string() + "/"; }

    // Writes `text` to `name` below the folder (creating folders on the way).
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = path() / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

}  // namespace panels_testing
