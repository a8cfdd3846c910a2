#pragma once
// Turns the next program line into the modal state: the macro phase rewrites
// the line (statements, variables, expressions, G-code system, M-code macro
// calls), the word phase reads its address words.

#include <string>
#include <string_view>

namespace nolvex::turning {

// 0 when the modal state holds the next block; else an interpreter error
// code. `path` (a 256-byte buffer) is the file to read; M98 puts a
// sub-program's name there and the last M99 puts the caller's back.
int ExecuteBlock(char* path);

// The G number n of the image's G-code system (0, 1 or 2) in the internal
// numbering; 255 for a number that is no G code of that system.
int TranslateGCode(int system, int n);

// The number a G word written as `written` (digits and ".") stands for in
// the dialect: the turning build translates its whole part through the
// G-code system, the milling build makes its decimal codes internal numbers.
int ReadGCodeNumber(int system, const std::string& written);

// The macro phase alone: the rewritten block of a cleaned line, or an error
// code. Runs statements and reads variables through the interpreter.
int RewriteBlock(const char* line, char* rewritten);

// Unit conversion of the block's words (the decoder calls it before a motion
// block and for G92).
void ApplyInchScaling();

// The word phase on a rewritten block, then the end-of-block rules.
int ReadBlockWords(const char* text, char* path);

// The line both dialects' block steps read next: the target of a pending
// jump, else the next line of the program. 0, or the error code. Hidden:
// each library exports only its entry points.
#pragma GCC visibility push(hidden)
int ReadNextProgramLine(char* path);
#pragma GCC visibility pop

}  // namespace nolvex::turning
