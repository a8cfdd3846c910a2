#pragma once
// Item values travel through an untyped pointer: the item fixes the type.

#include <cstring>

namespace nolvex {

template <typename T>
void put(void* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

template <typename T>
T take(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Texts are read as a pointer to the broker's own zero-terminated copy.
inline void put_text(void* data, const char* text) { put<const char*>(data, text); }

}  // namespace nolvex
