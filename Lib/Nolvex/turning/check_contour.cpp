// The finishing shape of G70-G73: the blocks from "N<P>" to "N<Q>" must be
// there and hold only moves; G70 finds its shape written earlier, G71-G73
// right after the cycle block.
#include <string>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/contour_label.h"
#include "Lib/Nolvex/turning/check_words.h"

namespace nolvex::turning {

namespace {

// Reads to the block holding `target`; `missing` when the program ends first.
int find_start(char* path, char* block, const std::string& target, int missing) {
    CheckState& s = checkState();
    for (;;) {
        if (int code = ReadCheckBlock(path, block)) return code;
        if (HasContourLabel(block, target)) return 0;
        if (s.endOfFile || s.programEnd) return missing;
    }
}

}  // namespace

int CheckContourShape(char* path, char* block) {
    CheckState& s = checkState();
    const int cycle = s.slot[kCycle];
    if (s.shapeStart > 0 && s.shapeStart == s.shapeEnd) return 327;
    const long offset = s.offset;
    const int32_t line = s.line;
    if (cycle == 70) {
        s.offset = 0;
        s.line = 0;
    }
    s.endOfFile = false;
    s.shapePending = false;
    if (s.shapeStart <= 0 || s.shapeEnd <= 0) return 326;
    const std::string start = ContourLabel(s.shapeStart), end = ContourLabel(s.shapeEnd);

    if (int code = find_start(path, block, start, 328)) return code;
    s.shapeState = 1;
    if (cycle != 70) s.slot[kCompensation] = 40;
    if (cycle == 71 && ContainsAny(block, "ZW")) return 331;
    if (cycle == 72 && ContainsAny(block, "XU")) return 332;
    if (int code = CheckBlockSyntax(block, path)) return code;
    for (;;) {
        if (int code = ReadCheckBlock(path, block)) return code;
        if (HasContourLabel(block, end)) break;
        if (s.endOfFile || s.programEnd) return 329;
        s.shapeState = 2;
        if (int code = CheckBlockSyntax(block, path)) return code;
    }
    if (int code = CheckBlockSyntax(block, path)) return code;
    s.shapeState = 0;
    if (cycle == 70) {
        s.offset = offset;
        s.line = line;
        s.endOfFile = false;
    }
    s.slot[kCycle] = 80;
    s.shapeStart = s.shapeEnd = -1;
    return ReadCheckBlock(path, block);
}

}  // namespace nolvex::turning
