#pragma once
// Reads the interpreter's program files one block at a time: the file is
// opened, sought to the remembered offset, read for one line and closed again
// for every block; sub-program calls and returns switch the file.

namespace nolvex::turning {

// Reads the next non-empty cleaned block of `path` into the reader's block
// text. 0: a block (or, at the end of the main program, an empty block with
// the third M slot at 2); 1: the file cannot be opened; 2: a line longer than
// 255 characters (the line number counts it); 4: a sub-program ends without
// M99; 13: sub-programs nested deeper than 8 levels.
int ReadProgramBlock(const char* path);

// Cleans one upper-cased line in place (a 256-byte buffer): block skip,
// comments, spaces, line ends and program-number lines.
void CleanBlockLine(char* line, bool blockSkipOn);

// Upper case for ASCII letters only; other bytes stay as they are.
void UpperCaseAscii(char* text);

}  // namespace nolvex::turning
