#pragma once
// Script text kept in an INI file. The INI reader keeps only key=value and
// comment lines, so a script is written as comment lines: each line begins
// with ";" and the rest of it is one line of the script. Comments of the
// file (";;") and of the script (a single quote) are left out, and a doubled
// single quote stands for one.

#include <string>
#include <string_view>

namespace mivocfg {

class CMemINI;

// The script of `section` in `model`; non-zero when the text is not empty.
int ReadScriptSection(const CMemINI& model, std::string& script, std::string_view section);

// The same from a file; 0 without touching `script` when the file cannot be read.
int ReadScriptFile(std::string_view path, std::string& script, std::string_view section);

// The script text one comment line contributes, without its line end;
// empty when it contributes nothing.
std::string script_line(std::string_view comment_line);

}  // namespace mivocfg
