#pragma once
// The program's texts mark a line break with "~" ("All Tool Stations must
// first be lowered~and the Draw Bar must be Clamped."), so that a string
// table entry or a language-file value stays on one line. Every place that
// shows a text to the operator turns the marks into breaks; texts are kept
// and looked up with their marks (a language file knows them so).

#include <string>

namespace shell {

// `text` with every "~" turned into a line feed.
std::string with_line_breaks(std::string text);

}  // namespace shell
