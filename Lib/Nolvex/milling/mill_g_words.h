#pragma once
// The milling G table: decimal codes to internal numbers, and each code to
// its modal slot.

#include <string>

namespace nolvex::milling {

// The line with G50.1, G51.1, G80.4, G81.4, G74.1, G84.1 written as their
// internal numbers and G54.1 as G54; commas dropped (the milling dialect
// has no comma words).
std::string NormaliseMillLine(const char* line);

// One G word into the modal state.
void ParseGWord(int number);

}  // namespace nolvex::milling
