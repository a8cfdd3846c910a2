#pragma once
// A fresh folder for one test, removed afterwards, with helpers to put
// files into it and read them back by name.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/files.h"
#include "platform/files/tests/test_folder.h"

namespace mivocfg::testing {

class TempFolder : public platform::test::TempFolder {
public:
    // The option code takes names as text.
    std::string operator/(const std::string& name) const { return (path() / name).string(); }

    // Writes `text` to `name` (folders made as needed); returns the full path.
    std::string write(const std::string& name, const std::string& text) const {
        const auto file = path() / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    std::string read(const std::string& name) const {
        std::string text;
        platform::read_file(path() / name, text);
        return text;
    }
};

}  // namespace mivocfg::testing
