#pragma once
// A scratch folder of the fuzz process's own, for readers that take a path:
// targets run side by side, so each process writes into its own folder,
// removed when the process ends.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

inline const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "mivo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_folder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes `bytes` as `name` in the scratch folder; returns its path.
inline std::string write_scratch(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = scratch_folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
    return path.string();
}

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Cuts `text` at the first NUL: the part before it, and `text` left with the
// rest. Targets whose input is more than one file take the parts in order.
inline std::string_view take_part(std::string_view& text) {
    const size_t cut = text.find('\0');
    const std::string_view part = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    return part;
}

}  // namespace fuzz
