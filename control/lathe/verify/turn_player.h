#pragma once
// What the turning recorder hands replayed records to. World points are
// (Z, recorded X) in inches; the recorded X is already negated.

#include <cstdint>

namespace lathe_verify {

class CTurnVerifyPlayer {
public:
    virtual ~CTurnVerifyPlayer() = default;
    virtual int MoveTo(const double position[4], uint8_t mask) = 0;
    virtual int Feed(const double position[4], uint8_t mask) = 0;
    virtual int Rapid(const double position[4], uint8_t mask) = 0;
    // `centre`: relative to the arc's start point.
    virtual int Arc(const double end[4], const double centre[4], uint8_t mask, int plane, bool clockwise) = 0;
    // `points`: `count` (first, second) pairs, or null when the tool has no outline.
    virtual int Tool(int number, int count, const double* points, int32_t flags) = 0;
    virtual int DataBlock(int type, const uint8_t* data, int length) = 0;
};

}  // namespace lathe_verify
