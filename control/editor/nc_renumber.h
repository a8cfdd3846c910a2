#pragma once
// Renumbering and reformatting of an NC program: N words renumbered,
// removed or left; blanks inserted before every address, removed or left;
// comments stripped or kept. Pure text work; the dialog, the progress window
// and the reload of the document are the caller's.

#include <cstdint>
#include <functional>
#include <string>

struct RenumberSettings {
    enum Blanks { kInsertBlanks = 0, kRemoveBlanks = 1, kLeaveBlanks = 2 };
    enum NWords { kRenumber = 0, kRemoveN = 1, kLeaveN = 2 };
    int stripComments = 0;
    int increment = 1;  // 1..10000
    int start = 1;      // 0..10000
    int blanks = kLeaveBlanks;
    int nWords = kLeaveN;
};

struct RenumberSource {
    int32_t lineCount = 0;
    std::function<std::string(int32_t line)> line;
    std::string commentChars;  // e.g. "(;"
    // The 0-based line of an N label, -1 when the program has none.
    std::function<int32_t(int32_t label)> labelLine;
    // Asked when a sub-program return names a missing block: true goes on.
    std::function<bool()> continueWithoutLabel;
    // Told the percent done after each line: true when the operator stopped.
    std::function<bool(int percent)> progress;
    std::string lineEnd = "\r\n";
};

struct RenumberResult {
    std::string text;
    bool anyLineChanged = false;
    bool cancelled = false;
};

RenumberResult renumber_program(const RenumberSource& source, const RenumberSettings& settings);

// Reads and writes the settings in section "Defaults", clamped to their ranges.
namespace platform {
class ProfileFile;
}
RenumberSettings load_renumber_settings(const platform::ProfileFile& profile);
void save_renumber_settings(const platform::ProfileFile& profile, const RenumberSettings& settings);
