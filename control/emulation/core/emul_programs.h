#pragma once
// The emulated control's program storage: one file per program number,
// "O%04d.FNC" in the program folder. A file counts as a program only when
// its title is "O" or "o" and four digits worth 1..9999; names are matched
// without case, as the platform's file search does.

#include <filesystem>
#include <string>
#include <vector>

namespace emul {

// "%sO%04d.%s" from the folder (ending in a separator), the number and "FNC".
std::string program_path(const std::string& folder, int number);
// The existing file of that program (found without case), or the empty text.
std::string find_program_file(const std::string& folder, int number);
// The numbers of the folder's programs in ascending order, each once.
std::vector<unsigned> list_programs(const std::string& folder);
// Creates the file of a new program holding "O%04d" without a line end;
// false when a file of that number exists or the file cannot be made.
bool create_program_file(const std::string& folder, int number);
// The program after `current` in number order, wrapping; 0 with fewer
// than two programs or when `current` has no file.
int next_program(const std::vector<unsigned>& programs, int current);

}  // namespace emul
