#pragma once
// The lathe's records of "VERIFY.NCP": the shared framing (a header byte with
// the kind in the low nibble and the count of 32-bit values in the high one,
// lengths as int32 millionths truncated toward zero), with the lathe's own
// arc record (always two centre values, axes 0 and 1) and tool record (the
// outline points of the tool library server).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "control/verify/verify_codec.h"

namespace lathe_verify {

// A flags word the tool record carries; replay does not read it.
inline constexpr int32_t kToolRecordFlags = 0x800000;
// Tool points go out at most this many values to a write.
inline constexpr int kPointChunkValues = 10;

// Feed (kind 1) or rapid (kind 2) to `end` over the axes of `mask` (0..2).
std::vector<uint8_t> move_record(verify::RecordKind kind, const double end[3], uint8_t mask);
// Arc (kind 3): end values of the present axes, then the centre's axis 0
// and axis 1 values.
std::vector<uint8_t> arc_record(const double end[3], const double centre[2], uint8_t mask, uint8_t plane,
                                bool clockwise);
// Tool record head (kind 4): number, count (0: no points follow) and flags.
std::vector<uint8_t> tool_record_head(int16_t number, int16_t count, int32_t flags);
// Up to kPointChunkValues values of an outline, from value `first` on.
std::vector<uint8_t> tool_point_chunk(const double* values, int total, int first);

}  // namespace lathe_verify
