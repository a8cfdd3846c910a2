#pragma once
// Stores a text into a fixed text field of the image: cut to the field's
// width less its terminating zero, so the field always ends in a zero.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace nolvex {

template <size_t N>
void store_text(char (&field)[N], std::string_view text) {
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

template <size_t N>
std::string_view text_of(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// A word that may become part of a file name: letters, digits, "_" and "-"
// only, so it can name no other folder.
inline bool safe_file_word(const char* text) {
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c) {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_' && *c != '-') return false;
    }
    return true;
}

}  // namespace nolvex
