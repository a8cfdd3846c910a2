// The word phase of a block: each address letter's reader, then the rules
// that settle what kind of block it is.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/block_words.h"
#include "Lib/Nolvex/turning/common_words.h"
#include "Lib/Nolvex/turning/corner_hooks.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

// X, Y and Z must stay 0 to 2, because read_arc_centre turns I, J and K into the same indices by
// subtraction.
constexpr int kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisA = 3, kAxisC = 4, kAxisB = 5;

// What the word readers share while one block is read. contains is a plain substring search over
// the whole block, so it also sees words that have not been handled yet. A reader reports failure
// through error, which ReadBlockWords checks after the word loop.
struct BlockContext {
    const char* text;
    char* path;
    int error = 0;
    bool contains(const char* s) const { return std::strstr(text, s) != nullptr; }
};

// Reads the live modal group, so a G word handled earlier in the same block already counts.
int slot(int g) { return modal().group[g]; }

bool cycle_code_in(const char* text) {
    static const char* const codes[] = {"G70", "G71", "G72", "G73", "G74", "G75", "G76", "G77", "G78",
                                        "G79", "G83", "G84", "G85", "G86", "G87", "G88", "G89"};
    for (const char* code : codes)
        if (std::strstr(text, code)) return true;
    return false;
}

// Runs before the words are read, so slot(kCycle) still holds the cycle left by earlier blocks.
// With G83 active, a block of only X10 has cycleCode false but cycleContext true; a G80 in the
// block turns the context off.
void set_block_flags(const BlockContext& b) {
    BlockFlags& f = SetCommonBlockFlags(b.text);
    f.cycleCode = cycle_code_in(b.text);
    f.cycleContext = f.cycleCode || (!b.contains("G80") && slot(kCycle) != 80);
}

// Files a G code under its modal group, where it replaces the group's previous code. Numbers
// outside the listed ranges change nothing.
void read_g(const Word& w) {
    const int n = w.integer();
    int* g = modal().group;
    if (in_range(n, 0, 3) || n == 32 || n == 34) {
        g[kMotion] = n;
        // A motion code also ends an active G77 to G79, which live in a group of their own; those
        // codes in turn leave the motion group alone.
        g[kSingleCycle] = 0;
    } else if (in_range(n, 17, 19)) {
        g[kPlane] = n;
    } else if (n == 90 || n == 91) {
        g[kDistance] = n;
    } else if (n == 20 || n == 21) {
        g[kUnits] = n;
    } else if (in_range(n, 40, 42)) {
        g[kCompensation] = n;
    } else if (in_range(n, 70, 76) || n == 80 || in_range(n, 83, 89)) {
        g[kCycle] = n;
    } else if (in_range(n, 54, 59)) {
        g[kWorkOffset] = n;
    } else if (n == 98 || n == 99) {
        g[kReturnLevel] = n;
    } else if (n == 61 || n == 64) {
        g[kPathMode] = n;
    } else if (n == 94 || n == 95) {
        g[kFeedMode] = n;
    } else if (n == 4 || n == 12 || n == 27 || n == 28 || n == 29 || n == 31 || n == 92) {
        g[kOneShot] = n;
    } else if (n == 53) {
        g[kMachineCoords] = n;
    } else if (n == 96 || n == 97) {
        g[kSurfaceSpeed] = n;
    } else if (in_range(n, 77, 79)) {
        g[kSingleCycle] = n;
    }
}

// Picks the axis whose word gives a cycle its bottom value. planeCode[0] is tested first and wins
// over the modal plane.
int drilling_axis(const BlockFlags& f) {
    if (f.planeCode[0] || slot(kPlane) == 17) return kAxisZ;
    return slot(kPlane) == 19 ? kAxisX : kAxisY;
}

// Takes U and W of a G71 to G73 block outside a contour. With both P and Q present they are
// finishing allowances, and their sign is kept apart as a direction: U-0.4 under diameter
// programming gives dirX -1 and finishU 0.2. Without that pair they are the cycle's own settings,
// and a letter the cycle does not use, such as W in G71, is dropped.
void read_cycle_incremental(const BlockContext& b, char letter, double v) {
    Interpreter& in = interp();
    NCSharedMemory& image = *in.image;
    if (b.contains("P") && b.contains("Q")) {
        if (letter == 'U') {
            in.cycle.dirX = v < 0 ? -1 : 1;
            in.cycle.finishU = image.diameterProgramming ? std::fabs(v) / 2 : std::fabs(v);
        } else if (letter == 'W') {
            in.cycle.dirZ = v < 0 ? -1 : 1;
            in.cycle.finishW = std::fabs(v);
        }
        return;
    }
    const int cycle = slot(kCycle);
    if (cycle == 71 && letter == 'U')
        image.roughingDepth = std::fabs(v);
    else if (cycle == 72 && letter == 'W')
        image.roughingDepth = std::fabs(v);
    else if (cycle == 73 && letter == 'U')
        image.reliefX = std::fabs(v);
    else if (cycle == 73 && letter == 'W')
        image.reliefZ = std::fabs(v);
}

// The tests go from the most special meaning to the plainest, and the first match consumes the
// word. Only the last step sets axisWord, so a dwell time, a cycle bottom or an allowance does not
// count as an axis move.
void read_axis(const BlockContext& b, const Word& w, int axis) {
    Interpreter& in = interp();
    BlockFlags& f = in.flags;
    const double v = w.value;
    if ((w.letter == 'X' || w.letter == 'U') && f.g4) {
        modal().dwellG4 = v;
        return;
    }
    if (axis == drilling_axis(f) && f.cycleContext) {
        f.bottomWord = 1;
        modal().bottomValue = v;
        return;
    }
    const bool incremental = w.letter == 'U' || w.letter == 'V' || w.letter == 'W';
    // Inside a captured contour U, V and W are ordinary incremental words.
    if (incremental && in_range(slot(kCycle), 71, 73) && in.run.capturePhase == 0) {
        read_cycle_incremental(b, w.letter, v);
        return;
    }
    f.axisWord[axis] = 1;
    // Under diameter programming X50 is stored as the radius 25, and U is halved the same way.
    modal().axisWord[axis] = axis == kAxisX && in.image->diameterProgramming ? v / 2 : v;
}

void read_arc_centre(const Word& w) {
    Interpreter& in = interp();
    const int axis = w.letter - 'I';
    const int motion = slot(kMotion);
    // In a cycle K is a repetition count, except under G70 to G73. repetition tells settle_axes to
    // keep the count.
    if (w.letter == 'K' && in.flags.cycleContext && !in_range(slot(kCycle), 70, 73)) {
        modal().pendingSteps = w.integer();
        in.flags.repetition = 1;
    } else if ((motion == 32 || motion == 34) && w.letter == 'I') {
        in.threadLead = -std::fabs(w.value);
    } else if (motion == 34 && w.letter == 'K') {
        in.leadIncrement = w.value;
    } else {
        in.flags.arcWord[axis] = 1;
        modal().arcCentre[axis] = w.value;
    }
}

// Splits T by the configured format. In format 1, T0203 gives tool 2 and offset 3; in the default
// format, T23 gives the same. Format 0 takes the whole number as the offset and puts 32767 in
// toolNumber.
void read_t(const Word& w) {
    const int t = w.integer();
    switch (interp().image->tWordFormat) {
    case 0:
        modal().offsetNumber = t;
        modal().toolNumber = 32767;
        break;
    case 1:
        modal().toolNumber = t / 100;
        modal().offsetNumber = t % 100;
        break;
    default:
        modal().toolNumber = t / 10;
        modal().offsetNumber = t % 10;
        break;
    }
}

// True as soon as one of the letters occurs anywhere in the block, whether before or after the
// current word. The cycle readers use it to tell a cycle's settings block from the one with its
// target.
bool has_axis_letter(const BlockContext& b, const char* letters) {
    for (const char* l = letters; *l; ++l)
        if (std::strchr(b.text, *l)) return true;
    return false;
}

// P is used twice: first as an offset, a count, or a call or dwell value, then again by an active
// G70 to G76. The second step runs whatever the first one did.
void read_p(BlockContext& b, const Word& w) {
    Interpreter& in = interp();
    ModalState& m = modal();
    const int cycle = slot(kCycle);
    if (b.contains("G54")) {
        // P1 is stored as 60, just past the 54 to 59 that read_g stores for plain offset codes.
        m.group[kWorkOffset] = w.integer() + 59;
    } else if (slot(kOneShot) == 31 || slot(kOneShot) == 12) {
        m.countWord = w.integer();
    } else {
        ReadCallOrDwellP(b.path, w, b.contains("L"));
    }
    NCSharedMemory& image = *in.image;
    if (in_range(cycle, 70, 73)) {
        in.cycle.compoundP = w.integer();
    } else if (cycle == 74 || cycle == 75) {
        // P is in thousandths here, so P2500 becomes 2.5.
        in.cycle.g74P = std::fabs(w.value) / 1000;
    } else if (cycle == 76) {
        if (has_axis_letter(b, "XZUW")) {
            in.cycle.g76Height = w.value / 1000;
        } else {
            // Three two-digit fields packed in one number: P021060 gives 2 finish passes, chamfer
            // amount 10 and tool angle 60.
            const int p = std::abs(w.integer());
            image.finishPasses = p / 10000;
            image.chamferAmount = (p / 100) % 100;
            image.toolAngle = p % 100;
        }
    }
}

// The active cycle decides what Q means, and for G76 also whether the block has an axis letter:
// Q100 is a minimum cut of 0.1 without one and a first depth of 0.1 with one.
void read_q(BlockContext& b, const Word& w) {
    Interpreter& in = interp();
    const int cycle = slot(kCycle);
    if (in_range(cycle, 70, 73))
        in.cycle.compoundQ = w.integer();
    else if (cycle == 74 || cycle == 75)
        in.cycle.g74Q = std::fabs(w.value) / 1000;
    else if (cycle == 76 && has_axis_letter(b, "XZUW"))
        in.cycle.g76FirstDepth = w.value / 1000;
    else if (cycle == 76)
        in.image->minimumCutDepth = w.value / 1000;
    else if (cycle == 80 && slot(kMotion) == 32)
        in.threadStartAngle = std::clamp(w.value, 0.0, 360000.0);
    else {
        in.flags.qWord = 1;
        modal().peckDepth = std::fabs(w.value);
    }
    // Comes in addition to the choice above, so in a dwell block Q is also kept as the count.
    if (in.flags.g4) modal().countWord = w.integer();
}

void read_r(BlockContext& b, const Word& w) {
    Interpreter& in = interp();
    in.flags.rWord = 1;
    const int motion = slot(kMotion);
    const int cycle = slot(kCycle);
    // cycleCode looks at the block's own text, so a later block that merely continues a modal
    // cycle still puts its R in rValue.
    if (motion == 2 || motion == 3 || !in.flags.cycleCode) {
        modal().rValue = w.value;
        return;
    }
    NCSharedMemory& image = *in.image;
    if (cycle == 71 || cycle == 72)
        image.roughingRetract = w.value;
    else if (cycle == 73)
        image.divisions = std::abs(w.integer());
    else if ((cycle == 74 || cycle == 75) && has_axis_letter(b, "XU"))
        in.cycle.g74R = w.value;
    else if (cycle == 74 || cycle == 75)
        image.peckRetract = w.value;
    else if (cycle == 76 && !has_axis_letter(b, "XZUW"))
        image.finishAllowance = w.value;
    else if (cycle == 76)
        in.cycle.g76Taper = w.value;
    else
        modal().rValue = w.value;
}

// Letter pairs such as X and U share one axis index and differ in axisAbsolute, so with both in a
// block the one read last decides the mode.
void read_word(BlockContext& b, const Word& w) {
    Interpreter& in = interp();
    ModalState& m = modal();
    switch (w.letter) {
    case 'G': read_g(w); break;
    case 'X':
        m.axisAbsolute[kAxisX] = 1;
        read_axis(b, w, kAxisX);
        break;
    case 'Y':
        m.axisAbsolute[kAxisY] = 1;
        read_axis(b, w, kAxisY);
        break;
    case 'Z':
        m.axisAbsolute[kAxisZ] = 1;
        read_axis(b, w, kAxisZ);
        break;
    case 'U':
        m.axisAbsolute[kAxisX] = 0;
        read_axis(b, w, kAxisX);
        break;
    case 'V':
        m.axisAbsolute[kAxisY] = 0;
        read_axis(b, w, kAxisY);
        break;
    case 'W':
        m.axisAbsolute[kAxisZ] = 0;
        read_axis(b, w, kAxisZ);
        break;
    case 'A':
        m.axisAbsolute[kAxisA] = 1;
        read_axis(b, w, kAxisA);
        break;
    case 'B':
        m.axisAbsolute[kAxisB] = 1;
        read_axis(b, w, kAxisB);
        break;
    case 'C':
        m.axisAbsolute[kAxisC] = 1;
        read_axis(b, w, kAxisC);
        break;
    case 'I':
    case 'J':
    case 'K': read_arc_centre(w); break;
    case 'F':
        // G76 counts while it is modal, but G32, G34 and G78 must stand in this block for F to be
        // a thread lead.
        if (slot(kCycle) == 76 || b.contains("G32") || b.contains("G34") || b.contains("G78"))
            in.threadLead = w.value;
        else
            m.feed = w.value;
        break;
    case 'E': in.insertFeed = w.value; break;
    case 'S': ReadSWord(w.value); break;
    case 'T': read_t(w); break;
    // Writes the same field as the offset part of T, so the later of the two words wins.
    case 'D': m.offsetNumber = w.integer(); break;
    case 'H': m.hValue = w.integer(); break;
    case 'N': m.sequenceNumber = w.integer(); break;
    case 'M': ReadMWord(b.path, w.integer()); break;
    case 'P': read_p(b, w); break;
    case 'Q': read_q(b, w); break;
    case 'R': read_r(b, w); break;
    case 'L':
        if (b.contains("G12"))
            modal().lWord = w.integer();
        else
            b.error = ReadLWord(b.path, w.text);
        break;
    default: break;
    }
}

void settle_axes(BlockFlags& f) {
    SettleAxisWords(f);
    // Without a K count the block runs once; a count from an earlier block must not carry over.
    if (!f.repetition) modal().pendingSteps = 1;
}

// Feed per revolution times speed must stay below the maximum; reaching it is already an error.
// With 2000 in rigidTapSpeed and a feed of 0.5 the product is 1000, refused when maximumFeed is
// 1000. noMotion must be settled before the call, as it exempts the first test but not the
// threading one.
int check_feed(const Interpreter& in) {
    const double maximum = in.image->channels[0].maximumFeed;
    const int motion = slot(kMotion);
    if (!in.noMotion && slot(kFeedMode) == 95 && modal().feed * in.cycle.rigidTapSpeed >= maximum)
        return kErrFeedTooHigh;
    if ((motion == 32 || motion == 34) && in.cycle.rigidTapSpeed * in.threadLead >= maximum) return kErrFeedTooHigh;
    return 0;
}

// Turns A, C and R into corner requests. A and C arrive as axis words and are cleared here so that
// they do not remain axis moves; A30 becomes about 0.5236 radians. R counts only outside arcs, G12
// and cycle blocks, and C together with R is refused.
int settle_corner_words(const BlockContext& b) {
    Interpreter& in = interp();
    ModalState& m = modal();
    BlockFlags& f = in.flags;
    if (f.axisWord[kAxisA]) {
        in.corner.lineAngle = m.axisWord[kAxisA] * M_PI / 180.0;
        in.corner.anglePending = true;
        f.axisWord[kAxisA] = 0;
        m.axisWord[kAxisA] = 0;
    }
    if (f.axisWord[kAxisC]) {
        in.corner.cornerKind = 1;
        in.corner.cornerSize = m.axisWord[kAxisC];
        f.axisWord[kAxisC] = 0;
        m.axisWord[kAxisC] = 0;
    }
    const int motion = slot(kMotion);
    if (f.rWord && motion != 2 && motion != 3 && !b.contains("G12") && !f.cycleCode) {
        if (in.corner.cornerKind) return kErrTwoCorners;
        in.corner.cornerKind = 2;
        in.corner.cornerSize = m.rValue;
    }
    return 0;
}

// Acts on the requests settle_corner_words left, unless a look-ahead is under way, in which case
// they stay set.
int resolve_corner_requests(BlockContext& b) {
    Interpreter& in = interp();
    CornerRequests& c = in.corner;
    if (c.anglePending && !c.cornerLookAhead) {
        const bool x = in.flags.axisWord[kAxisX], z = in.flags.axisWord[kAxisZ];
        c.anglePending = false;
        // With both X and Z given the end point is known and the angle is not needed. One of them
        // passes 1, neither passes 2.
        if (!(x && z)) {
            if (const int result = ResolveAngleMove(b.path, x != z ? 1 : 2, CornerStartPoint())) return result;
        }
    }
    if (c.cornerKind && !c.cornerLookAhead) {
        if (!c.lookAheadDecoding) c.insertState = 1;
        const int result = ResolveCorner(b.path);
        c.cornerKind = 0;
        // -1 is no error: the insertion is called off and the block goes on. Other nonzero results
        // go back to the caller.
        if (result == -1)
            c.insertState = 0;
        else if (result != 0)
            return result;
    }
    return 0;
}

// Settles the block once its words are in. The order matters: check_feed needs noMotion, and the
// corner requests must be collected before they are resolved.
int end_of_block(BlockContext& b) {
    Interpreter& in = interp();
    BlockFlags& f = in.flags;
    const int cycle = slot(kCycle);
    if ((cycle == 74 || cycle == 75 || cycle == 76) && has_axis_letter(b, "XUZW")) in.cycle.secondBlock = true;
    settle_axes(f);
    in.noMotion = IsNoMotionBlock(f);
    TakeAxisOffsetNumbers(f);
    // Tests captureRequested as earlier blocks left it; it is renewed only afterwards. So a G71
    // block with P and Q that finds it clear makes no motion itself, and ExecuteBlock then goes to
    // the contour instead of the next line.
    if ((in_range(cycle, 70, 73) && !in.cycle.captureRequested) || (in_range(cycle, 74, 76) && !in.cycle.secondBlock))
        in.noMotion = true;
    in.cycle.captureRequested = in_range(cycle, 70, 73) && b.contains("P") && b.contains("Q");
    if (const int error = check_feed(in)) return error;
    SettleAfterInsertedMove();
    if (const int error = settle_corner_words(b)) return error;
    in.previousCycleContext = f.cycleContext;
    return resolve_corner_requests(b);
}

}  // namespace

// The flags must be set before the word loop because the readers consult them. threadLead is not
// reset here, unlike the start angle and the lead increment.
int ReadBlockWords(const char* text, char* path) {
    Interpreter& in = interp();
    StartBlockWords(text);
    in.threadStartAngle = in.leadIncrement = 0;
    BlockContext b{in.block->blockText, path};
    set_block_flags(b);
    ForEachWord(b.text, [&b](const Word& w) { read_word(b, w); });
    if (b.error) return b.error;
    return end_of_block(b);
}

// G74 and G75 are the compound cycles left out of the condition; they pass false unless a G77 to
// G79 is also set.
void ApplyInchScaling() {
    const int cycle = slot(kCycle), single = slot(kSingleCycle);
    ScaleBlockWords(in_range(cycle, 70, 72) || in_range(single, 77, 79) || cycle == 73 || cycle == 76 ||
                    in_range(cycle, 83, 89));
}

}  // namespace nolvex::turning
