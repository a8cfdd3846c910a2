/*
 * Parses the project settings line by line: strips comment and outer blanks, splits at the first
 * '=' and matches the key regardless of case. An unknown key or unusable value ends the reading
 * with an error.
 */
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "control/verify/engine/preview_engine.h"

namespace preview {
namespace {

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool same_key(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together: "Cell" runs out without a mismatch, yet is not "CellSize".
    return i == a.size() && !b[i];
}

}  // namespace

bool read_project(const std::string& path, ProjectSettings& settings, std::string& error) {
    // Clears values of a project read earlier; after a bad line, those set above it remain.
    settings = ProjectSettings{};
    std::ifstream in(path);
    if (!in) return true;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line.substr(0, line.find_first_of(";#")));
        if (text.empty() || text.front() == '[') continue;
        // Without '=' the key is the whole text and the value empty, which fails the numeric test.
        const std::size_t eq = text.find('=');
        const std::string key = trimmed(text.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trimmed(text.substr(eq + 1));
        char* end = nullptr;
        const double number_value = std::strtod(value.c_str(), &end);
        // Finite and below 2^53: a count converts to an integer exactly.
        const bool numeric = !value.empty() && end && *end == '\0' && number_value > 0 && number_value < 0x1p53;
        // A repeated key overwrites, so the last wins. "Threads=0" is an error; leaving the line
        // out keeps the default 0.
        if (same_key(key, "CellSize") && numeric)
            settings.cellMm = number_value;
        else if (same_key(key, "MaxCells") && numeric)
            settings.maxCells = static_cast<std::size_t>(number_value);
        else if (same_key(key, "Threads") && numeric && number_value < 1000)
            settings.threads = static_cast<int>(number_value);
        else {
            error = path + " line " + std::to_string(number) + ": " + text;
            return false;
        }
    }
    return true;
}

}  // namespace preview
