#pragma once
// The host's typed item exports: thin wrappers around the object model with
// an 8-byte value buffer, the change notification after every write, the
// deferred controller reset, and the channel's G- and M-code letters read
// and written straight in the image.

#include <cstdint>

namespace nolvex {

struct ItemAddress {
    int32_t cls, id, sub, index;
};

int32_t ItemQuery(ItemAddress a);
int32_t ItemExecute(ItemAddress a);
// Writes `size` bytes of value (a text: its address), then notifies.
int32_t ItemWrite(ItemAddress a, const void* value, int size);
int32_t ItemWriteText(ItemAddress a, const char* text);
// Reads into `out` (`size` bytes) only on status 0.
int32_t ItemRead(ItemAddress a, void* out, int size);
int32_t ItemReadCharacter(ItemAddress a, uint8_t* out, int32_t position);
int32_t ItemWriteLetter(ItemAddress a, uint8_t value, int32_t position);

}  // namespace nolvex
