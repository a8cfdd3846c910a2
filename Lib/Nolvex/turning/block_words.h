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

}  // namespace nolvex::turning
