#pragma once
// What both dialects' word phases share: the block split into address words,
// the rules that settle a block's axis words and whether it moves, and the
// unit scaling of its words.

#include <functional>
#include <string>

#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

struct Word {
    char letter;
    std::string text;  // at most 15 characters
    double value;
    int integer() const { return to_int(value); }
};

// Each letter with the text up to the next letter, in order.
void ForEachWord(const char* text, const std::function<void(const Word&)>& read);

// Under G91 every axis is incremental; axes not written are 0, and so are
// arc centres not written; a cycle's first block settles its Z and R points.
void SettleAxisWords(const BlockFlags& f);

// A dwell, G12 or G92, or a block that names no axis of motion.
bool IsNoMotionBlock(const BlockFlags& f);

// The block's words in millimetres unless G21 is in force (rotary axes
// stay as written; G92 scales only its axis and Z-point words).
void ScaleWordsToMillimetres();

// The steps both dialects' word phases take alike. Hidden: each library
// exports only its entry points.
#pragma GCC visibility push(hidden)
// Whether a G word of the text has this number ("G4" and "G04" are 4).
bool WritesGCode(const char* text, int number);
// The block's text kept in the decoded block, and the words it starts from:
// no tool, no spindle speed, the first step.
void StartBlockWords(const char* text);
// The flags of a block both dialects take from its text: the planes and M98
// written, and a dwell (written, or G04 still in force). The others cleared.
// Returns the interpreter's flags, so filled.
BlockFlags& SetCommonBlockFlags(const char* text);
// P where no dialect word claims it: under M98 the sub-program (no L
// written) or the repeat count, else a dwell in milliseconds (G04's or the
// cycle's).
void ReadCallOrDwellP(char* path, const Word& w, bool lWritten);
// The axes written in a block that moves, but not on an arc, take the
// block's offset number.
void TakeAxisOffsetNumbers(const BlockFlags& f);
// The words in millimetres; a block of one of the dialect's cycles
// (`cycleBlock`) runs in continuous-path mode (G64).
void ScaleBlockWords(bool cycleBlock);
#pragma GCC visibility pop

}  // namespace nolvex::turning
