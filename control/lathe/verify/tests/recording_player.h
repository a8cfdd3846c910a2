/*
 * Replaces the drawing side of a replay with a list that a test can compare entry by entry. Every
 * override appends one PlayedCall in the order of the calls and returns 1. Moves and arcs go
 * through Add, while tools and data blocks, which have no axis values, fill their entry
 * themselves.
 */
#pragma once
// A player that lists what it was handed, for the recorder's tests.

#include <string>
#include <vector>

#include "control/lathe/verify/turn_player.h"

namespace lathe_verify {

// Fields that a kind of call does not use keep their zeros. The count is the number of outline
// points for a tool and the length in bytes for a data block.
struct PlayedCall {
    std::string what;
    double a[4] = {0, 0, 0, 0};
    double b[4] = {0, 0, 0, 0};
    int mask = 0;
    int number = 0;
    int count = 0;
    std::vector<double> points;
    bool clockwise = false;
};

class RecordingPlayer : public CTurnVerifyPlayer {
public:
    std::vector<PlayedCall> calls;
    int MoveTo(const double p[4], uint8_t mask) override { return Add("moveto", p, nullptr, mask); }
    int Feed(const double p[4], uint8_t mask) override { return Add("feed", p, nullptr, mask); }
    int Rapid(const double p[4], uint8_t mask) override { return Add("rapid", p, nullptr, mask); }
    int Arc(const double e[4], const double c[4], uint8_t mask, int, bool cw) override {
        Add("arc", e, c, mask);
        // Add knows nothing of directions, so the flag is set on the entry it has just appended.
        calls.back().clockwise = cw;
        return 1;
    }
    int Tool(int number, int count, const double* points, int32_t) override {
        PlayedCall call;
        call.what = "tool";
        call.number = number;
        call.count = count;
        // A point is two values, so 3 points copy 6 doubles. A null pointer leaves the list empty
        // although the count is still noted.
        if (points) call.points.assign(points, points + 2 * count);
        calls.push_back(call);
        return 1;
    }
    int DataBlock(int, const uint8_t*, int length) override {
        PlayedCall call;
        call.what = "data";
        call.count = length;
        calls.push_back(call);
        return 1;
    }

private:
    int Add(const char* what, const double* a, const double* b, uint8_t mask) {
        PlayedCall call;
        call.what = what;
        // All four values are copied whatever the mask says, which lets a test see the position of
        // an axis that did not move.
        for (int i = 0; i < 4; ++i) {
            call.a[i] = a[i];
            if (b) call.b[i] = b[i];
        }
        call.mask = mask;
        calls.push_back(call);
        return 1;
    }
};

}  // namespace lathe_verify
