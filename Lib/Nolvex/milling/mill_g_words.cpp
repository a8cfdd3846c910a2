#include "Lib/Nolvex/milling/mill_g_words.h"

#include <cmath>
#include <cstdlib>

#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

// The milling build copies G words as written: no G-code system; the
// decimal codes become their internal numbers.
int TranslateGCode(int, int n) { return n; }

// Any other decimal (G81.5, G01.5, G54.2) is no G code at all rather than
// its whole part: -1, which the G table ignores and the checker's rewriter
// leaves as written for the G word check to refuse.
int ReadGCodeNumber(int, const std::string& written) {
    const size_t dot = written.find('.');
    if (dot == std::string::npos) {
        const double number = std::strtod(written.c_str(), nullptr);
        return number < 256 ? static_cast<int>(number) : 255;
    }
    if (dot + 2 != written.size() || written[dot + 1] < '0' || written[dot + 1] > '9') return -1;
    return milling::DecimalGCode(std::atoi(written.c_str()), written[dot + 1] - '0');
}

}  // namespace nolvex::turning

namespace nolvex::milling {

namespace {

using namespace turning;

struct DecimalCode {
    int whole, tenth, internal;
};

constexpr DecimalCode kDecimalCodes[] = {{50, 1, kG501}, {51, 1, kG511}, {80, 4, kG804}, {81, 4, kG814},
                                         {74, 1, kG741}, {84, 1, kG841}, {54, 1, 54}};

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A path turned round by a mirrored axis (of the plane, or rotary) or by a
// negative scale factor changes the side the programmed G41/G42 means.
int side_swaps(const int* g) {
    const Transforms& t = mill().transforms;
    int swaps = 0;
    for (int a = 0; a < kAxes; ++a) {
        if (a < 3 && !InPlane(g[kPlane], a)) continue;
        swaps += t.mirror[a] ? 1 : 0;
        swaps += g[kScalingSlot] == 51 && t.scaleFactor[a] < 0 ? 1 : 0;
    }
    return swaps;
}

}  // namespace

int DecimalGCode(int whole, int tenth) {
    for (const DecimalCode& c : kDecimalCodes)
        if (c.whole == whole && c.tenth == tenth) return c.internal;
    return -1;
}

std::string NormaliseMillLine(const char* line) {
    std::string out;
    for (size_t i = 0; line[i]; ++i)
        if (line[i] != ',') out += line[i];
    return out;
}

void ParseGWord(int n) {
    Interpreter& in = interp();
    int* g = in.modal->group;
    MillState& ms = mill();
    if (in_range(n, 0, 3)) {
        g[kMotion] = n;
        g[kSingleCycle] = 0;
    } else if (n == 4 || n == 8 || n == 12 || in_range(n, 27, 29) || n == 31 || n == 92 || n == kG741 || n == kG841) {
        g[kOneShot] = n;
    } else if (in_range(n, 17, 19)) {
        g[kPlane] = n;
    } else if (n == 20 || n == 21) {
        g[kUnits] = n;
    } else if (n == 40) {
        g[kCompensation] = n;
    } else if (n == 41 || n == 42) {
        g[kCompensation] = side_swaps(g) % 2 ? 83 - n : n;
    } else if (n == 43 || n == 44) {
        ms.block.pendingLength = n;
    } else if (n == 49) {
        g[5] = g[6] = g[7] = 49;
        in.modal->hAxis = 0;
        in.modal->hValue = 0;
        ms.block.pendingLength = 0;
    } else if (n == 50 || n == 51) {
        g[kScalingSlot] = n;
    } else if (n == 53) {
        g[kMachineCoords] = n;
    } else if (in_range(n, 54, 59)) {
        g[kWorkOffset] = n;
    } else if (n == 61 || n == 64) {
        g[kPathMode] = n;
    } else if (n == 68 || n == 69) {
        g[kRotationSlot] = n;
    } else if (n == 73 || n == 74 || n == 76 || in_range(n, 80, 89) || n == kG814) {
        g[kCycle] = n;
    } else if (n == kG804) {
        g[kCycle] = 80;
    } else if (n == 90 || n == 91) {
        g[kDistance] = n;
    } else if (n == 94 || n == 95) {
        g[kFeedMode] = n;
    } else if (n == 98 || n == 99) {
        g[kReturnLevel] = n;
    } else if (n == kG501 || n == kG511) {
        g[kMirrorSlot] = n;
    }
}

}  // namespace nolvex::milling
