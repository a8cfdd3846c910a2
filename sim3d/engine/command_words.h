#pragma once
// The interpreters of one upper-cased command line: the cell words of modes
// 4 and 5, the scene words every mode ends in, and the production-line words
// of mode 3. A non-zero result asks the window to redraw.

#include <array>
#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A command read as a word, an integer n and up to 16 further integers
// (missing ones 0), reading stopping at the first text that is no integer.
struct CommandArgs {
    std::string word;
    int n = 0;
    std::array<int, 16> a{};  // a1..a16 at a[0]..a[15]
    int words = 0;            // every blank-separated word of the line
    std::string line;         // the whole line, for words with other than integer values
};
CommandArgs ParseCommand(std::string_view text);

int ProcessCellCommand(SimWindowContext& context, std::string_view text);
int ProcessSceneCommand(SimWindowContext& context, std::string_view text);
int ProcessProductionCommand(SimWindowContext& context, std::string_view text);
int HandleInitCommand(SimWindowContext& context, int n, int s);

// Draws every view of the window unless SETRENDER switched drawing off.
void RenderAllViews(SimWindowContext& context);

}  // namespace ko3d
