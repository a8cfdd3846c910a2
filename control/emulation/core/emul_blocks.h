#pragma once
// Program text as the emulated control keeps it: one block a line, each
// ending in ";", words separated by one blank, comments in parentheses.
// Lines and blocks have no length limit: nothing of a long line is lost.

#include <string>
#include <vector>

namespace emul {

// A blank after the first "(", a blank before the first ";", trimmed, and
// runs of blanks made single.
void normalize_blocks(std::vector<std::string>& texts);

// Joins the lines and splits them at every ";" into normalised blocks
// (`commentChars`: the code table's comment-start characters). False only
// for an empty input list, which is left as it is.
bool split_blocks(std::vector<std::string>& lines, const std::string& commentChars);

// One editor line as it enters split_blocks: a ";" comment after a block
// becomes "( text )", " ;" is appended, upper case.
std::string editor_line_to_block(const std::string& line);

// The editor's lines rewritten as the blocks the file holds.
std::vector<std::string> editor_lines_to_blocks(const std::vector<std::string>& lines, const std::string& commentChars);

// The blocks joined with "\n" between them (none after the last).
std::string join_blocks(const std::vector<std::string>& blocks);

}  // namespace emul
