#pragma once
// The milling G table: decimal codes to internal numbers, and each code to
// its modal slot.

#include <string>

namespace nolvex::milling {

// The line with its commas dropped: the milling dialect has no comma words.
std::string NormaliseMillLine(const char* line);

// The internal number of G whole.tenth, or -1 when it is no decimal code.
int DecimalGCode(int whole, int tenth);

// One G word into the modal state.
void ParseGWord(int number);

}  // namespace nolvex::milling
