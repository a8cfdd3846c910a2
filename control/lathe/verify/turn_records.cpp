/*
 * Builds the bytes of each kind of record in memory for the recorder to write. Absent axes take no
 * space, so a reader needs the mask to tell which axis a value belongs to.
 */
#include "control/lathe/verify/turn_records.h"

#include <algorithm>

namespace lathe_verify {

using verify::encode_length;
using verify::put_i16;
using verify::put_i32;

std::vector<uint8_t> move_record(verify::RecordKind kind, const double end[3], uint8_t mask) {
    mask &= verify::kAxisBits;
    const int count = verify::axis_count_of(mask);
    std::vector<uint8_t> out;
    // A feed with mask 0b101 has two values: header 0x21, then the mask and 8 bytes, 10 in all.
    out.push_back(static_cast<uint8_t>((count << 4) | kind));
    out.push_back(mask);
    for (int i = 0; i < 3; ++i)
        if (mask & (1 << i)) put_i32(out, encode_length(end[i]));
    return out;
}

std::vector<uint8_t> arc_record(const double end[3], const double centre[2], uint8_t mask, uint8_t plane,
                                bool clockwise) {
    mask &= verify::kAxisBits;
    // The centre values are counted too: three axes give 5, so the header is 0x53 and the record
    // 24 bytes long.
    const int count = verify::axis_count_of(mask) + 2;
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>((count << 4) | verify::REC_ARC));
    out.push_back(mask);
    out.push_back(plane);
    out.push_back(clockwise ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        if (mask & (1 << i)) put_i32(out, encode_length(end[i]));
    put_i32(out, encode_length(centre[0]));
    put_i32(out, encode_length(centre[1]));
    return out;
}

std::vector<uint8_t> tool_record_head(int16_t number, int16_t count, int32_t flags) {
    std::vector<uint8_t> out;
    // The high nibble stays 0 here, since the number of points has its own 16-bit field.
    out.push_back(verify::REC_TOOL);
    put_i16(out, number);
    put_i16(out, count);
    put_i32(out, flags);
    return out;
}

std::vector<uint8_t> tool_point_chunk(const double* values, int total, int first) {
    std::vector<uint8_t> out;
    // The last chunk may be short: total 24 and first 20 leave 4 values.
    const int last = std::min(total, first + kPointChunkValues);
    for (int i = first; i < last; ++i) put_i32(out, encode_length(values[i]));
    return out;
}

}  // namespace lathe_verify
