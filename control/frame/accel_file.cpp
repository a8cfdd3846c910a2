/*
 * Reads accelerator tables: read_accel_file loads the whole file into a string and hands it to
 * parse_accel_text, which walks it line by line and keeps, in file order, the entries that
 * parse_line accepts.
 */
#include "control/frame/accel_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool parse_line(const std::string& line, AccelEntry& out) {
    unsigned command = 0, flags = 0, key = 0;
    char tail = 0;
    // Nothing but blanks may follow the three numbers.
    const int got = std::sscanf(line.c_str(), " %u = %u %u %c", &command, &flags, &key, &tail);
    // The %c turns trailing text into a fourth match: "100=9 65 x" gives 4 and is refused, "100 =
    // 9 65" gives 3 and passes.
    if (got != 3 || command == 0 || key == 0) return false;
    out = {command, flags, key};
    return true;
}

}  // namespace

std::vector<AccelEntry> parse_accel_text(const std::string& text) {
    std::vector<AccelEntry> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        AccelEntry entry;
        if (parse_line(line, entry)) entries.push_back(entry);
    }
    return entries;
}

std::vector<AccelEntry> read_accel_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_accel_text(text.str());
}
