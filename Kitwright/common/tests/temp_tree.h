/*
 * Gives a test its own uniquely named folder and helpers to fill it and read it back. Relative
 * names are resolved below that folder, and the object owns it until its destructor runs.
 */
#pragma once
// A temporary folder for one test, removed with everything in it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kitwright::testing {

class TempTree {
public:
    TempTree() {
        // mkdtemp writes the unique name over the X characters, so the pattern must be a
        // modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
    }
    ~TempTree() {
        std::error_code ec;
        // Restores the owner's access in case a test took it away, since the contents could not be
        // removed otherwise. The error codes keep the destructor from throwing.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would remove the same folder a second time while the other object still uses it.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Without an argument the result is the root with a trailing slash, because appending an empty
    // path adds a separator.
    std::string path(const std::string& relative = {}) const { return (root_ / relative).string(); }

    std::string write(const std::string& relative, const std::string& bytes) const {
        const auto file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    static void write_to(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    static std::string read(const std::string& file) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path root_;
};

}  // namespace kitwright::testing
