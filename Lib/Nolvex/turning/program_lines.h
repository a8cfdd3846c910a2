#pragma once
// One line of a program file in any of its encodings, shared by the
// interpreter's reader and the checker's. A line is at most 255 characters
// besides its line end: a longer one is refused whole, never split, since
// its second half would run as a block of its own.

#include <cstdio>

namespace nolvex::turning {

enum class ProgramLine { Read, End, TooLong };

// Reads the line at the file's position into `out` (256 bytes) without its
// line end. `encoding`: 0 single-byte, 1 UTF-16 little-endian, 2 UTF-16
// big-endian, 3 UTF-8. After TooLong `out` is empty and the file stands
// somewhere inside the line.
ProgramLine ReadProgramLine(std::FILE* file, int encoding, char* out);

}  // namespace nolvex::turning
