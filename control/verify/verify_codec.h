#pragma once
// The verification record format: a headerless run of records, each one
// header byte (low nibble the kind, high nibble the count of 32-bit values)
// and a little-endian body. Lengths are stored as millionths of an inch,
// truncated toward zero.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace verify {

enum RecordKind : uint8_t {
    REC_FEED = 1,
    REC_RAPID = 2,
    REC_ARC = 3,
    REC_TOOL = 4,
    REC_DATA = 5,
};

constexpr double kCountsPerUnit = 1000000.0;
constexpr std::size_t kToolBodyBytes = 21;
constexpr std::size_t kDataHeadBytes = 3;
constexpr uint8_t kAxisBits = 0x7;  // only X, Y and Z carry values

// Inline, with the little-endian writer below: a record is encoded for
// every move of a run. The conversion itself truncates toward zero. A
// length beyond the format's reach (about 2147 inches) is stored as the
// nearest it can hold: a wrapped count would put the point on the other
// side of the origin.
inline int32_t encode_length(double value) {
    const double counts = value * kCountsPerUnit;
    if (std::fabs(counts) < 2147483647.0) [[likely]]  // one test on the common path: this runs for every move
        return static_cast<int32_t>(counts);
    return counts < 0 ? INT32_MIN : INT32_MAX;
}
double decode_length(int32_t counts);

// The number of mask bits among X, Y and Z.
inline int axis_count_of(uint8_t mask) {
    constexpr uint8_t kCounts[8] = {0, 1, 1, 2, 1, 2, 2, 3};
    return kCounts[mask & 7];
}
// The two axes of a plane (0 XY, 1 ZX, 2 YZ) in mask-bit order; any other
// plane is read as XY.
inline void plane_record_axes(int plane, int& first, int& second) {
    first = plane == 2 ? 1 : 0;
    second = plane == 1 || plane == 2 ? 2 : 1;
}

// Body length of a record from its header byte; -1 for a kind outside 1..5
// (a data block's body length is read from its own first bytes).
int body_length(uint8_t header);

// Little-endian writers and readers of packed values.
// On a little-endian machine the value's own bytes, in one store.
inline uint8_t* put_i32_at(uint8_t* at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &u, 4);
    } else {
        at[0] = static_cast<uint8_t>(u);
        at[1] = static_cast<uint8_t>(u >> 8);
        at[2] = static_cast<uint8_t>(u >> 16);
        at[3] = static_cast<uint8_t>(u >> 24);
    }
    return at + 4;
}
// The longest move or arc record: header, three mask and flag bytes, five
// values.
constexpr std::size_t kLongestRecord = 4 + 5 * 4;

// The values of the axes of `mask` among X, Y and Z, in that order, from
// `at`; the end of what was written. Unrolled and inline: every move of a
// recorded run comes through here.
[[gnu::always_inline]] inline uint8_t* put_axis_values(uint8_t* at, const double values[3], uint8_t mask) {
    if (mask & 1) at = put_i32_at(at, encode_length(values[0]));
    if (mask & 2) at = put_i32_at(at, encode_length(values[1]));
    if (mask & 4) at = put_i32_at(at, encode_length(values[2]));
    return at;
}

// A feed or rapid record of the axes of `mask` at `values` into `out`
// (kLongestRecord bytes); its length.
[[gnu::always_inline]] inline std::size_t encode_move_record(uint8_t* out, RecordKind kind, const double values[3],
                                                             uint8_t mask) {
    out[0] = static_cast<uint8_t>(axis_count_of(mask) << 4 | kind);
    out[1] = mask;
    return static_cast<std::size_t>(put_axis_values(out + 2, values, mask) - out);
}

// An arc record: its end over `mask`, the centre's offsets from the start
// on the plane's two axes.
[[gnu::always_inline]] inline std::size_t encode_arc_record(uint8_t* out, const double end[3], const double centre[3],
                                                            uint8_t mask, int plane, bool ccw) {
    out[0] = static_cast<uint8_t>((axis_count_of(mask) + 2) << 4 | REC_ARC);
    out[1] = mask;
    out[2] = static_cast<uint8_t>(plane);
    out[3] = static_cast<uint8_t>(ccw ? 1 : 0);
    uint8_t* at = put_axis_values(out + 4, end, mask);
    int a = 0, b = 0;
    plane_record_axes(plane, a, b);
    at = put_i32_at(at, encode_length(centre[a]));
    at = put_i32_at(at, encode_length(centre[b]));
    return static_cast<std::size_t>(at - out);
}

void put_i32(std::vector<uint8_t>& out, int32_t v);
void put_i16(std::vector<uint8_t>& out, int16_t v);
int32_t get_i32(const uint8_t* p);
int16_t get_i16(const uint8_t* p);

// A tool record's body (21 bytes).
struct ToolValues {
    int16_t number = 0;
    int16_t slot = 0;
    uint8_t shape = 0;  // 0 flat, 1 ball, 2 bull nose, 3 drill
    double diameter = 0;
    double length = 0;
    double extra = 0;
    double angle = 90;
};
std::vector<uint8_t> tool_body(const ToolValues& tool);
ToolValues parse_tool_body(const uint8_t* body);

}  // namespace verify
