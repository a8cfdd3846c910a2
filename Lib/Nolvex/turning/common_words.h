#pragma once
// The address words both dialects read the same way: S, M, the sub-program
// number of M98 P and L.

#include <string>

namespace nolvex::turning {

void ReadSWord(double value);
// M98 and M99 prepare the call or the return; `path` is the program path
// buffer the last M99 puts the caller's file back into.
void ReadMWord(char* path, int code);
// P of an M98 without L: repeat count above the last four digits, the
// sub-program number in them.
void ReadSubProgramCall(char* path, const std::string& text);
// L names a sub-program by its digits; returns an interpreter error for any
// other text, which would leave the sub-program folder.
int ReadLWord(char* path, const std::string& text);

}  // namespace nolvex::turning
