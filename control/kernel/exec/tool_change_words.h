#pragma once
// The words and values every tool-change action reads the same way: the
// T-word action, the automatic changers' M6 and the manual tool change. One
// place, so that a Q code or the tool-length default cannot drift apart
// between the kinds of change.

#include <cstdint>

// The letters, as the parser numbers its addresses.
constexpr int kToolWordT = 'T' - 'A';  // the tool asked for
constexpr int kToolWordQ = 'Q' - 'A';  // a reference-tool code

// Q codes with which the operator changes the reference tool by hand.
constexpr int32_t kQInsertReferenceTool = 1234;
constexpr int32_t kQRemoveReferenceTool = 4321;

// The tool-length modal group, and the value it takes from a tool change
// when the line sets none: the length comes from the tool table.
constexpr int kToolLengthGroup = 8;
constexpr int32_t kToolLengthFromTable = 3;

// The kind of the sequence block that carries a tool change out.
constexpr int32_t kToolChangeSequence = 4;

// How the changers' own messages in the program are shown.
constexpr int32_t kToolChangeMessageDisplay = 2;

// A word's value as a whole number (tool numbers and codes), held in range:
// a value past what an int32_t holds counts as 0.
inline int32_t tool_word_whole(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0)) return 0;
    return static_cast<int32_t>(value);
}
