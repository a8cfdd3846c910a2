#pragma once
// The colours of NC program text by address letter, and the editor
// settings kept with them in the application profile. Colours are 32-bit
// values with red in the low byte, as stored in the profile.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class ProfileFile;
}

using ColorRef = uint32_t;

constexpr ColorRef make_rgb(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// Entry 0 is the comment colour, 1 A, 2 D, 3..23 F..Z, 24 everything else.
constexpr int kCodeColorCount = 25;
constexpr int kCommentColorIndex = 0;
constexpr int kOtherColorIndex = 24;
using CodeColorTable = std::array<ColorRef, kCodeColorCount>;

CodeColorTable default_code_colors();
// The table entry of an address letter (either case); -1 for B, E and
// anything that is not a letter.
int code_color_index(char letter);
// The profile key of entry 0..23: "C" for comments, else the letter.
char code_color_key(int index);
// The entry a word is drawn with: its letter's when the rest of the word is
// a (signed) number, else -1 (the normal text colour).
int word_color_index(std::string_view word);

struct EditorSettings {
    std::string searchString;
    std::string replaceString;
    std::string replaceWithString;
    int flags = 5;
    int showSyntax = 1;
    ColorRef commentColor = make_rgb(0, 128, 0);
};

// The process-wide table and settings that every NC view draws with.
CodeColorTable& nc_code_colors();
EditorSettings& editor_settings();

// Reads section "NCCodeColors" (a missing key keeps its entry) and the
// "Editor" keys. True when ShowSyntax or CommentColor changed, i.e. every
// NC view must repaint.
bool load_editor_settings(const platform::ProfileFile& profile);
void save_editor_settings(const platform::ProfileFile& profile);
