/*
 * Maps program numbers to files by scanning the folder at each lookup, so no index has to be kept
 * in step with the disk. Listing and lookup apply the same file test; creation first looks for the
 * number under any accepted spelling, then makes the standard name.
 */
#include "control/emulation/core/emul_programs.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "control/kernel/core/support_utils.h"
#include "platform/files/files.h"

namespace emul {
namespace {

constexpr int kMaxProgram = 9999;

bool has_fnc_extension(const std::filesystem::path& file) {
    return platform::equals_nocase(file.extension().string(), ".FNC");
}

}  // namespace

std::string program_path(const std::string& folder, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "O%04d.%s", number, "FNC");
    return folder + name;
}

std::string find_program_file(const std::string& folder, int number) {
    std::error_code ec;
    // A folder that cannot be opened sets `ec` and gives an end iterator, so the result is the
    // empty text.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !has_fnc_extension(entry.path())) continue;
        if (parse_fanuc_program_name(entry.path().stem().string()) == number) return entry.path().string();
    }
    return {};
}

std::vector<unsigned> list_programs(const std::string& folder) {
    // Marking numbers in a table gives ascending order without a sort and counts O0012.FNC and
    // o0012.fnc as one program.
    std::vector<bool> marked(kMaxProgram + 1, false);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !has_fnc_extension(entry.path())) continue;
        const int n = parse_fanuc_program_name(entry.path().stem().string());
        if (n >= 1 && n <= kMaxProgram) marked[n] = true;
    }
    std::vector<unsigned> programs;
    for (int n = 1; n <= kMaxProgram; ++n)
        if (marked[n]) programs.push_back(static_cast<unsigned>(n));
    return programs;
}

bool create_program_file(const std::string& folder, int number) {
    if (number < 1 || number > kMaxProgram || !find_program_file(folder, number).empty()) return false;
    // O_EXCL: a file that appeared meanwhile is never replaced.
    const std::string path = program_path(folder, number);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    char text[8];
    const int length = std::snprintf(text, sizeof text, "O%04d", number);
    const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
    const bool closed = ::close(fd) == 0;
    // A short write or a failed close counts as failure, and the file is removed so that a
    // half-made program does not occupy the number.
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

int next_program(const std::vector<unsigned>& programs, int current) {
    if (programs.size() < 2) return 0;
    // From 9 in the list 1, 5, 9 the next index is past the end, so the result wraps to 1.
    for (size_t i = 0; i < programs.size(); ++i)
        if (static_cast<int>(programs[i]) == current)
            return static_cast<int>(programs[i + 1 < programs.size() ? i + 1 : 0]);
    return 0;
}

}  // namespace emul
