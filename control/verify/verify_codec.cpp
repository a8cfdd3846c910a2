/*
 * Converts record fields to bytes and back, and derives a record's body length from its header,
 * which holds the type in the low four bits and a count in the high four. Integers are stored low
 * byte first whatever the machine's own order. The tool writer and parser mirror each other, so a
 * change of field order or width must be made in both.
 */
#include "control/verify/verify_codec.h"

#include <cmath>

namespace verify {

double decode_length(int32_t counts) { return counts / kCountsPerUnit; }

// With a count of 3, a feed or rapid gives 13 and an arc 15; an unknown type gives -1.
int body_length(uint8_t header) {
    const int n = header >> 4;
    switch (header & 0xF) {
    case REC_FEED:
    case REC_RAPID: return 1 + 4 * n;
    case REC_ARC: return 3 + 4 * n;
    case REC_TOOL: return static_cast<int>(kToolBodyBytes);
    case REC_DATA: return static_cast<int>(kDataHeadBytes);
    default: return -1;
    }
}

void put_i32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void put_i16(std::vector<uint8_t>& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

int32_t get_i32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

int16_t get_i16(const uint8_t* p) { return static_cast<int16_t>(uint16_t{p[0]} | uint16_t(p[1] << 8)); }

std::vector<uint8_t> tool_body(const ToolValues& tool) {
    std::vector<uint8_t> body;
    body.reserve(kToolBodyBytes);
    put_i16(body, tool.number);
    put_i16(body, tool.slot);
    body.push_back(tool.shape);
    for (double v : {tool.diameter, tool.length, tool.extra, tool.angle}) put_i32(body, encode_length(v));
    return body;
}

// Needs 2 + 2 + 1 + 4 * 4 = 21 readable bytes.
ToolValues parse_tool_body(const uint8_t* body) {
    ToolValues t;
    t.number = get_i16(body);
    t.slot = get_i16(body + 2);
    t.shape = body[4];
    t.diameter = decode_length(get_i32(body + 5));
    t.length = decode_length(get_i32(body + 9));
    t.extra = decode_length(get_i32(body + 13));
    t.angle = decode_length(get_i32(body + 17));
    return t;
}

}  // namespace verify
