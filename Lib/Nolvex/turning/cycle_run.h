#pragma once
// The registers a running cycle carries from step to step, and the finishing
// contour that the compound cycles G70-G73 work on.

#include <cstdint>
#include <vector>

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

// One captured block of a compound cycle's contour; positions are absolute
// program coordinates in millimetres.
struct ContourNode {
    char blockText[kTextSize];
    double position[kAxes];
    double arcCentre[3];  // relative to the block's start point
    int32_t motion;
    double arcRadius;
    int32_t toolNumber;
    int32_t offsetNumber;
    int32_t axisOffsetNumber[kAxes];
    double feed;
    double dwell;
    double spindleSpeed;
    uint16_t lineIndex;  // the block's line minus 1
};

struct CycleRun {
    double start[kAxes]{};  // the cycle's start point S
    double end[kAxes]{};    // the cycle's end point E
    int pass = 0;           // step counter c
    int phase = 0;          // phase p of the compound cycles
    double initialLevel = 0;
    int divisionsLeft = 0;     // G73
    double threadDepth = 0;    // G76 depth register
    int finishPassesLeft = 0;  // G76
    // Contour of G70-G73: a list walked by index; `cursor` is the node in
    // work (-1 when none).
    std::vector<ContourNode> contour;
    int cursor = -1;
    int capturePhase = 0;
    bool captureActive = false;
};

}  // namespace nolvex::turning
