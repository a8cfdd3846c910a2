#pragma once
// The macro statements a block may carry: assignment, GOTO, IF ... GOTO,
// WHILE ... DO and END, and the search for a sequence number or END label.

#include <string_view>

namespace nolvex::turning {

// Each takes the block text and the position of its "#" or keyword and moves
// the position past what it consumed; IF and WHILE return an error code.
void ExecuteMacroAssignment(std::string_view text, size_t& cursor);
void ExecuteGoto(std::string_view text, size_t& cursor);
int ExecuteIf(std::string_view text, size_t& cursor);
int ExecuteWhile(std::string_view text, size_t& cursor, const char* path);
void ExecuteEndLoop(std::string_view text, size_t& cursor);

// Reads blocks of `path` until one starts with `label`: 0 when found (the
// reader's block text holds it), nonzero at the end of the file. A pending
// jump restarts from the top of the file.
int SeekSequenceNumber(const char* label, const char* path);

bool MatchSequenceLabel(std::string_view label, std::string_view text);

}  // namespace nolvex::turning
