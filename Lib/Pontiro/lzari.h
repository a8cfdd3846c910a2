#pragma once
// LZARI: LZSS with adaptive arithmetic coding, in its published form (ring
// of 4096 bytes, matches of 3 to 60 bytes, 15-bit arithmetic). A stream is
// the decoded length as 4 bytes little-endian followed by the code bits,
// most significant bit of each byte first.
//
// The decoder never reads outside its input nor writes outside its output:
// a stream that promises more than `capacity` bytes, or whose code ends
// before the promised length is decoded, is refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pontiro {

class LZARI {
public:
    enum class Result { Ok, TooShort, TooLarge, Truncated };

    static std::vector<uint8_t> encode(const uint8_t* data, size_t size);
    // Decodes into `out` (at most `capacity` bytes); `length` gets the
    // decoded length on success.
    static Result decode(const uint8_t* input, size_t size, uint8_t* out, size_t capacity, size_t& length);
};

}  // namespace pontiro
