// The milling word phase: the block's text flags, each address letter's
// reader, then the rules that settle the block (axes, cycle start, motion,
// compensation side under mirror and scaling, the rotation centre).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/milling/mill_g_words.h"
#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/milling/mill_transforms.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/block_words.h"
#include "Lib/Nolvex/turning/common_words.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

using namespace milling;

// Radians in one degree; the rotation angle is kept in radians, so R90 is stored as about 1.5708.
constexpr double kDegree = 0.017453292519943295;

// What the readers of one block share; error is looked at only after the last word, so a failing
// word does not stop the ones after it.
struct BlockContext {
    const char* text;
    char* path;
    int error = 0;
    bool rotationCentreWord[3] = {};
    bool contains(const char* s) const { return std::strstr(text, s) != nullptr; }
};

// Reads the modal slot as it stands now: before the words are read it still holds the earlier
// blocks' code.
int slot(int g) { return modal().group[g]; }

// The cycle codes by text, as written ("G81" also finds G81.4, "G74" G74.1).
bool cycle_code_in(const BlockContext& b) {
    static const int codes[] = {73, 74, 76, 81, 82, 83, 84, 85, 86, 87, 88, 89, kG741, kG814, kG841};
    for (const int code : codes)
        if (b.contains(("G" + std::to_string(code)).c_str())) return true;
    return false;
}

// Runs before the G words reach ParseGWord, so the flags come from the text while slot() still
// tells what was modal before this block. The readers can then rely on the flags wherever the G
// word stands in the block.
void set_block_flags(const BlockContext& b) {
    BlockFlags& f = SetCommonBlockFlags(b.text);
    Interpreter& in = interp();
    MillBlockFlags& mb = mill().block;
    // A fresh set for each block also drops a G43 or G44 that found no axis word in the block
    // before.
    mb = MillBlockFlags{};
    mb.g511 = WritesGCode(b.text, kG511);
    mb.g501 = WritesGCode(b.text, kG501);
    mb.g51 = b.contains("G51") || mb.g511;
    mb.g68 = b.contains("G68");
    mb.g69 = b.contains("G69");
    mb.g12 = WritesGCode(b.text, 12);
    mb.g54 = b.contains("G54");
    mb.cycleText = cycle_code_in(b);
    f.cycleCode = mb.cycleText;
    const bool cancel = b.contains("G80") || WritesGCode(b.text, kG804);
    // A modal cycle keeps the context on: after a G81 block, a plain X10. block still counts as a
    // cycle block, while G80 ends it at once.
    f.cycleContext = mb.cycleText || (!cancel && slot(kCycle) != 80);
    Transforms& t = mill().transforms;
    // Only the change from G69 to G68 seeds both points from the program position; a further G68
    // while rotation is on keeps the points tracked so far.
    if (mb.g68 && slot(kRotationSlot) == 69)
        for (int a = 0; a < 3; ++a) t.lastPoint[a] = t.rotatedPoint[a] = in.programPosition[a];
    if (mb.g69) t.rotationAngle = 0;
    // Defaults for words the block leaves out: the centre is the last programmed point and the
    // linear factors are 1. They must be set before the axis, I, J, K and P words overwrite them.
    if (mb.g51) {
        for (int a = 0; a < 3; ++a) {
            t.scaleCentre[a] = t.lastPoint[a];
            t.scaleFactor[a] = 1;
        }
    }
}

bool in_g814() { return slot(kCycle) == kG814; }

// The first matching use takes the word, so the order of the tests matters: G51.1 also sets g51
// and has to be tested before it. Only a word that no special use claims becomes a programmed axis
// position.
void parse_axis_word(BlockContext& b, const Word& w, int axis) {
    Interpreter& in = interp();
    MillState& ms = mill();
    Transforms& t = ms.transforms;
    BlockFlags& f = in.flags;
    const double v = w.value;
    if (ms.block.g511) {
        t.mirror[axis] = true;
        t.mirrorCentre[axis] = v;
        return;
    }
    if (ms.block.g501) {
        t.mirror[axis] = false;
        return;
    }
    if (ms.block.g51) {
        // ApplyBlockTransforms mirrors before it scales, so the centre of a mirrored axis is kept
        // mirrored too: with the mirror at 10, a centre of 30 is stored as -10.
        if (axis < 3) t.scaleCentre[axis] = t.mirror[axis] ? 2 * t.mirrorCentre[axis] - v : v;
        return;
    }
    if (ms.block.g68 && InPlane(slot(kPlane), axis)) {
        t.rotationCentre[axis] = v;
        b.rotationCentreWord[axis] = true;
        return;
    }
    if (axis == kX && f.g4) {
        modal().dwellG4 = v;
        return;
    }
    // Held as the hole's bottom without setting axisWord, which is why no_motion has to test
    // bottomWord as well. G81.4 is exempt and keeps its word as an ordinary axis word.
    if (axis == DrillingAxis(slot(kPlane)) && f.cycleContext && !in_g814()) {
        f.bottomWord = 1;
        modal().bottomValue = v;
        return;
    }
    f.axisWord[axis] = 1;
    modal().axisAbsolute[axis] = 1;
    modal().axisWord[axis] = v;
    // The first linear axis word claims the waiting G43 or G44 and clears it, so one code serves
    // one axis. G43 with Z puts 43 in slot 7 and sets hAxis to 3.
    if (axis < 3 && ms.block.pendingLength) {
        modal().group[5 + axis] = ms.block.pendingLength;
        modal().hAxis = axis + 1;
        ms.lengthH[axis] = modal().hValue;
        ms.block.pendingLength = 0;
    }
}

void parse_arc_centre_word(const Word& w) {
    Interpreter& in = interp();
    MillState& ms = mill();
    const int k = w.letter - 'I';
    if (ms.block.g51) {
        ms.transforms.scaleFactor[k] = w.value;
    } else if (w.letter == 'K' && in.flags.cycleContext) {
        // K is the number of holes here, and the repetition flag keeps settle_axes from putting
        // the count back to 1.
        ms.cycle.holesLeft = w.integer();
        in.flags.repetition = 1;
    } else {
        in.flags.arcWord[k] = 1;
        modal().arcCentre[k] = w.value;
    }
}

// The meaning of P hangs on the block's flags first, then on the modal cycle and the one-shot
// code; what none of them claims is a call or dwell.
void parse_p_word(BlockContext& b, const Word& w) {
    MillState& ms = mill();
    ModalState& m = modal();
    const int oneShot = slot(kOneShot);
    if (ms.block.g51) {
        for (int a = 0; a < 3; ++a) ms.transforms.scaleFactor[a] = w.value;
    } else if (ms.block.g54) {
        // Additional offsets are numbered on from G59, so P1 is stored as 60 and P3 as 62, clear
        // of the codes 54 to 59.
        m.group[kWorkOffset] = w.integer() + 59;
    } else if (in_g814()) {
        // Kept as a whole number of ten-thousandths: P0.5 becomes 5000. Q of G81.4 is stored the
        // same way.
        ms.g814[2] = to_int(w.value * 10000);
        ms.block.g814Word[2] = true;
    } else if (oneShot == 8) {
        m.group[8] = w.integer();
    } else if (oneShot == 12 || oneShot == 31) {
        m.countWord = w.integer();
    } else {
        ReadCallOrDwellP(b.path, w, b.contains("L"));
    }
}

void parse_q_word(const Word& w) {
    Interpreter& in = interp();
    MillState& ms = mill();
    if (in_g814()) {
        ms.g814[3] = to_int(w.value * 10000);
        ms.block.g814Word[3] = true;
        return;
    }
    in.flags.qWord = 1;
    // The sign is dropped, so Q-2. and Q2. give the same peck depth.
    modal().peckDepth = std::fabs(w.value);
    if (in.flags.g4) modal().countWord = w.integer();
}

void parse_r_word(const Word& w) {
    Interpreter& in = interp();
    MillState& ms = mill();
    if (ms.block.g68) {
        const double angle = w.value * kDegree;
        // With the setting on and G91 active, R adds to the stored angle: 30 degrees followed by
        // R15 gives 45. G69 clears the angle, so the sum starts again from zero.
        const bool add = in.image->incrementalRotation == 1 && slot(kDistance) == 91;
        ms.transforms.rotationAngle = add ? ms.transforms.rotationAngle + angle : angle;
        return;
    }
    in.flags.rWord = 1;
    ms.block.rGiven = true;
    modal().rValue = w.value;
}

void parse_t_word(const Word& w) {
    MillState& ms = mill();
    if (in_g814()) {
        ms.g814[0] = w.integer();
        ms.block.g814Word[0] = true;
    } else {
        modal().toolNumber = w.integer();
    }
}

void parse_l_word(BlockContext& b, const Word& w) {
    MillState& ms = mill();
    if (ms.block.g12) {
        modal().lWord = w.integer();
    } else if (in_g814()) {
        ms.g814[1] = w.integer();
        ms.block.g814Word[1] = true;
    } else {
        b.error = ReadLWord(b.path, w.text);
    }
}

// A G word changes its modal slot at once, so words read after it see the new plane, cycle or
// one-shot code.
void read_word(BlockContext& b, const Word& w) {
    ModalState& m = modal();
    switch (w.letter) {
    case 'G': ParseGWord(w.integer()); break;
    case 'X': parse_axis_word(b, w, kX); break;
    case 'Y': parse_axis_word(b, w, kY); break;
    case 'Z': parse_axis_word(b, w, kZ); break;
    case 'A': parse_axis_word(b, w, kA); break;
    case 'B': parse_axis_word(b, w, kB); break;
    case 'C': parse_axis_word(b, w, kC); break;
    case 'I':
    case 'J':
    case 'K': parse_arc_centre_word(w); break;
    case 'F': m.feed = w.value; break;
    case 'P': parse_p_word(b, w); break;
    case 'Q': parse_q_word(w); break;
    case 'R': parse_r_word(w); break;
    case 'T': parse_t_word(w); break;
    case 'S': ReadSWord(w.value); break;
    case 'D': m.offsetNumber = w.integer(); break;
    case 'H': m.hValue = w.integer(); break;
    case 'N': m.sequenceNumber = w.integer(); break;
    case 'M': ReadMWord(b.path, w.integer()); break;
    case 'L': parse_l_word(b, w); break;
    default: break;  // U, V, W and E are no words of the milling dialect
    }
}

void settle_axes(BlockFlags& f) {
    SettleAxisWords(f);
    // A block without a K count asks for one hole, so a count from an earlier block is not used
    // again.
    if (!f.repetition) mill().cycle.holesLeft = 1;
}

// The drilling-axis word of a cycle block is held as the cycle's Z point,
// yet it asks for a hole (or, for a one-shot rigid tap, its only move) as an
// axis word does.
bool no_motion(const BlockFlags& f) {
    // These codes use their words for something other than a move, so they count as no motion even
    // when axis words are written.
    const int oneShot = slot(kOneShot);
    if (oneShot == 4 || oneShot == 12 || oneShot == 92) return true;
    return IsNoMotionBlock(f) && !f.bottomWord;
}

// Called only when the block itself writes G81.4: T2 alone gives 2, 1, 0, 0, whatever an earlier
// G81.4 had set. Later blocks under the modal code keep the values they don't write.
void fill_missing_g814_words() {
    MillState& ms = mill();
    static const int defaults[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k)
        if (!ms.block.g814Word[k]) ms.g814[k] = defaults[k];
}

void swap_compensation_side() {
    int& side = modal().group[kCompensation];
    // G40 has no side and stays as it is.
    if (side == 41 || side == 42) side = side == 41 ? 42 : 41;
}

// Mirror and negative scaling turn the path round: the side of the cutter
// changes once for each such axis of the plane.
void settle_compensation_side() {
    MillState& ms = mill();
    const int plane = slot(kPlane);
    for (int a = 0; a < 3; ++a) {
        if (!InPlane(plane, a)) continue;
        // Two mirrored plane axes cancel out: G41 goes to 42 and back to 41. The normal axis is
        // passed over, since mirroring it leaves the path's direction in the plane alone.
        if (ms.block.g511 && ms.transforms.mirror[a])
            swap_compensation_side();
        else if (ms.block.g51 && !ms.block.g511 && ms.transforms.scaleFactor[a] < 0)
            swap_compensation_side();
    }
}

// Settles the centre in the mirrored and scaled coordinates that RotateBlockPoint receives. An
// axis without a centre word takes the last programmed point as it is.
void complete_rotation_centre(const BlockContext& b) {
    Transforms& t = mill().transforms;
    const int plane = slot(kPlane);
    for (int a = 0; a < 3; ++a) {
        if (!InPlane(plane, a)) continue;
        if (!b.rotationCentreWord[a]) {
            t.rotationCentre[a] = t.lastPoint[a];
            continue;
        }
        if (t.mirror[a]) {
            t.rotationCentre[a] = 2 * t.mirrorCentre[a] - t.rotationCentre[a];
            t.rotationAngle = -t.rotationAngle;
        }
        if (slot(kScalingSlot) == 51) {
            // The written centre is scaled about the scaling centre: with that at 10 and a factor
            // of 2, 15 becomes 20.
            t.rotationCentre[a] = t.scaleCentre[a] + t.scaleFactor[a] * (t.rotationCentre[a] - t.scaleCentre[a]);
            if (t.scaleFactor[a] < 0) t.rotationAngle = -t.rotationAngle;
        }
    }
    t.rotationNormal = PlaneNormal(plane);
    // Must come last, because it turns the tool's point back about the centre and by the angle
    // settled above.
    SetUpRotation(plane);
}

// Runs once all words are read, since the rules need the block's final plane, cycle and factors,
// whatever order the words came in.
int end_of_block(BlockContext& b) {
    Interpreter& in = interp();
    BlockFlags& f = in.flags;
    MillState& ms = mill();
    settle_axes(f);
    if (WritesGCode(b.text, kG814)) fill_missing_g814_words();
    in.noMotion = no_motion(f);
    TakeAxisOffsetNumbers(f);
    if (ms.block.g511 || ms.block.g51) settle_compensation_side();
    if (ms.block.g68) complete_rotation_centre(b);
    in.previousCycleContext = f.cycleContext;
    return 0;
}

}  // namespace

// The flags must be set before the first word, as the readers choose a word's meaning by them. A
// word error returns before end_of_block, leaving the block unsettled though its modal changes
// stay.
int ReadBlockWords(const char* text, char* path) {
    StartBlockWords(text);
    BlockContext b{interp().block->blockText, path};
    set_block_flags(b);
    ForEachWord(b.text, [&b](const Word& w) { read_word(b, w); });
    if (b.error) return b.error;
    return end_of_block(b);
}

void ApplyInchScaling() {
    const int cycle = slot(kCycle);
    // True for the drilling cycles in the slot; G80 and G81.4, whose internal number is 131, give
    // false.
    ScaleBlockWords(cycle == 73 || cycle == 74 || cycle == 76 || (cycle >= 81 && cycle <= 89));
}

}  // namespace nolvex::turning
