/*
 * Splits a block's text into letter-and-value words and settles what they mean: which axes are
 * absolute, whether the block moves, and its lengths in millimetres. The functions work on the
 * interpreter's modal state and on block flags that SetCommonBlockFlags clears and starts from the
 * text. Settling and scaling read those flags, so they must be complete by then. Scaling
 * multiplies in place and must run just once for a block's words.
 */
#include "Lib/Nolvex/turning/block_words.h"

#include <cstdlib>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/common_words.h"

namespace nolvex::turning {

namespace {

// The sixth axis slot (turning B, milling C) makes a motion block only on a
// controller with that axis.
constexpr int kSixthAxis = 5;

}  // namespace

// "X10.5Z-3" gives X with 10.5, then Z with -3. Characters before the first letter are skipped,
// those past the fifteenth are consumed but dropped, and a letter without a number has the value
// 0.
void ForEachWord(const char* text, const std::function<void(const Word&)>& read) {
    const char* c = text;
    while (*c) {
        if (!is_letter(*c)) {
            ++c;
            continue;
        }
        Word w{*c, {}, 0};
        ++c;
        while (*c && !is_letter(*c)) {
            if (w.text.size() < 15) w.text += *c;
            ++c;
        }
        w.value = std::atof(w.text.c_str());
        read(w);
    }
}

void SettleAxisWords(const BlockFlags& f) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    const int distance = m.group[kDistance];
    for (int a = 0; a < kAxes; ++a) {
        if (distance == 91) m.axisAbsolute[a] = 0;
        if (!f.axisWord[a]) {
            m.axisWord[a] = 0;
            m.axisAbsolute[a] = 0;
        }
    }
    // Only the block that enters a cycle settles these points; later blocks of the cycle keep the
    // ones they do not write.
    if (!in.previousCycleContext && f.cycleContext) {
        m.bottomAbsolute = f.bottomWord && distance == 90;
        if (!f.bottomWord) m.bottomValue = 0;
        m.rAbsolute = f.rWord && distance == 90;
        if (!f.rWord) m.rValue = 0;
    }
    for (int k = 0; k < 3; ++k)
        if (!f.arcWord[k]) m.arcCentre[k] = 0;
}

bool IsNoMotionBlock(const BlockFlags& f) {
    const Interpreter& in = interp();
    const int oneShot = in.modal->group[kOneShot];
    // These codes are decided before the axis test, because their axis letters are not moves: X
    // under G4 is a time.
    if (oneShot == 4 || oneShot == 12 || oneShot == 92) return true;
    const NCSharedMemory& image = *in.image;
    const bool countingSixth = f.axisWord[kSixthAxis] && (image.controllerAxisCount >= 3 || image.extraAxisCount >= 2);
    const bool axes = f.axisWord[0] || f.axisWord[1] || f.axisWord[2] || f.axisWord[3];
    return !axes && !countingSixth && !f.arcWord[0] && !f.arcWord[1] && !f.arcWord[2] && !f.rWord;
}

void ScaleWordsToMillimetres() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    // Any unit code but 21 counts as inches, so X2 becomes 50.8.
    const double factor = m.group[kUnits] == 21 ? 1.0 : 25.4;
    for (int a = 0; a < kAxes; ++a)
        if (!in.image->axes[a].rotary) m.axisWord[a] *= factor;
    // The Z point, R and Q can outlive their block, so they are scaled only when written;
    // otherwise 1 inch would become 25.4 and then 645.16. Axis words and arc centres need no such
    // test once SettleAxisWords has zeroed the unwritten ones.
    if (in.flags.bottomWord) m.bottomValue *= factor;
    if (m.group[kOneShot] == 92) return;
    for (int k = 0; k < 3; ++k)
        if (!in.image->axes[k].rotary) m.arcCentre[k] *= factor;
    if (in.flags.rWord) m.rValue *= factor;
    if (in.flags.qWord) m.peckDepth *= factor;
}

bool WritesGCode(const char* text, int number) {
    // The whole number after G is compared, so 4 matches "G04" but not "G40". The digit test keeps
    // a bare G from reading as 0.
    for (const char* c = std::strchr(text, 'G'); c; c = std::strchr(c + 1, 'G'))
        if (c[1] >= '0' && c[1] <= '9' && std::strtol(c + 1, nullptr, 10) == number) return true;
    return false;
}

void StartBlockWords(const char* text) {
    Interpreter& in = interp();
    store_text(in.block->blockText, text);
    ModalState& m = *in.modal;
    m.toolNumber = 0;
    m.spindleSpeed = 0;
    m.step = 1;
}

BlockFlags& SetCommonBlockFlags(const char* text) {
    BlockFlags& f = interp().flags;
    auto written = [text](const char* s) { return std::strstr(text, s) != nullptr; };
    f = BlockFlags{};
    f.planeCode[0] = written("G17");
    f.planeCode[1] = written("G18");
    f.planeCode[2] = written("G19");
    f.m98 = written("M98");
    f.g4 = written("G04") || written("G4X") || written("G4P") || WritesGCode(text, 4) ||
           interp().modal->group[kOneShot] == 4;
    return f;
}

// A dwell of P1500 is stored as 1.5.
void ReadCallOrDwellP(char* path, const Word& w, bool lWritten) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    if (in.flags.m98 && !lWritten)
        ReadSubProgramCall(path, w.text);
    else if (in.flags.m98)
        m.repeatCount = w.integer();
    else if (in.flags.g4)
        m.dwellG4 = w.integer() / 1000.0;
    else
        m.cycleDwell = w.integer() / 1000.0;
}

void TakeAxisOffsetNumbers(const BlockFlags& f) {
    const Interpreter& in = interp();
    ModalState& m = *in.modal;
    const int motion = m.group[kMotion];
    // in.noMotion must already be settled for this block. Axes not written keep their earlier
    // offset number.
    if (in.noMotion || motion == 2 || motion == 3) return;
    for (int a = 0; a < kAxes; ++a)
        if (f.axisWord[a]) m.axisOffsetNumber[a] = m.offsetNumber;
}

void ScaleBlockWords(bool cycleBlock) {
    if (cycleBlock) modal().group[kPathMode] = 64;
    ScaleWordsToMillimetres();
}

}  // namespace nolvex::turning
