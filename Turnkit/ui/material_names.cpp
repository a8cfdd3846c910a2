/*
 * Compares and derives material names as byte strings and keeps no state. Uniqueness is judged
 * exactly, while sorting and finding a tool's material fold case first or as a fallback.
 */
#include "Turnkit/ui/material_names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace turnkit_ui {

std::string trim_right(const std::string& name) {
    std::string::size_type end = name.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(name[end - 1]))) --end;
    return name.substr(0, end);
}

// The number is raised before the first check, so the result differs from `name` even if that is
// free. With HSS13 taken, HSS12 goes to HSS13 and then HSS14; leading zeros are lost, as in T007
// to T8.
std::string next_free_name(const std::string& name, const std::vector<std::string>& taken) {
    std::string candidate = name;
    auto is_taken = [&taken](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    do {
        std::string::size_type digits = candidate.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(candidate[digits - 1]))) --digits;
        const std::string stem = candidate.substr(0, digits);
        // A run of digits too long for a number still gives a new name.
        const unsigned long long n = std::strtoull(candidate.c_str() + digits, nullptr, 10);
        candidate = stem + std::to_string(n + 1);
    } while (is_taken(candidate));
    return candidate;
}

bool material_name_before(const std::string& a, const std::string& b) {
    const int folded = strcasecmp(a.c_str(), b.c_str());
    // The byte comparison gives names that differ only in case a fixed order: Carbide comes before
    // carbide.
    return folded != 0 ? folded < 0 : a < b;
}

int referenced_material(const std::string& reference, const std::vector<std::string>& names) {
    const auto exact = std::find(names.begin(), names.end(), reference);
    if (exact != names.end()) return static_cast<int>(exact - names.begin());
    const auto folded = std::find_if(names.begin(), names.end(), [&reference](const std::string& name) {
        return strcasecmp(name.c_str(), reference.c_str()) == 0;
    });
    return folded != names.end() ? static_cast<int>(folded - names.begin()) : -1;
}

}  // namespace turnkit_ui
