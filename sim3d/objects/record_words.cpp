/*
 * Reads a record line's words: the number readers let the C library parse and accept a word only
 * if parsing stopped at its end, while apply_key_words leaves the meaning of keys to the caller's
 * function.
 */
#include "sim3d/objects/record_words.h"

#include <cerrno>
#include <cstdlib>

namespace ko3d {

bool record_int(const std::string& text, std::int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool record_word_bits(const std::string& text, std::int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    // The upper bound is the unsigned 32-bit maximum, so 0xff0000ff passes, and the cast keeps its
    // bits as -16776961.
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > 0xffffffffLL) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool record_float(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

bool apply_key_words(std::istringstream& words,
                     const std::function<bool(const std::string& key, const std::string& value)>& apply,
                     std::string& error) {
    for (std::string word; words >> word;) {
        // Splits at the first "=", so a value may itself contain one; words applied before a bad
        // word stay applied.
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || !apply(word.substr(0, equals), word.substr(equals + 1))) {
            error = "cannot read " + word;
            return false;
        }
    }
    return true;
}

}  // namespace ko3d
