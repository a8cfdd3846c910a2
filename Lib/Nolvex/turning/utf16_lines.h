#pragma once
// Program lines of UTF-16 files, shared by the interpreter's reader and the
// checker's.

#include <cstddef>
#include <cstdio>

namespace nolvex::turning {

// Reads one UTF-16 line (up to and with its line feed, at most 511 units) and
// converts it to the multi-byte code page in `out` (`outSize` bytes with the
// terminator); characters the code page lacks become a top-bit byte. False at
// the end of the file.
bool ReadUtf16Line(std::FILE* file, bool bigEndian, char* out, size_t outSize);

}  // namespace nolvex::turning
