/*
 * Maps NC words to colours and keeps the colour table and editor settings in the application
 * profile. A word is reduced to its address letter, the letter to a table entry, and
 * code_color_key turns an entry back into the letter used as its profile key. Table and settings
 * are single shared objects, which loading changes in place, so later lookups see the new values
 * at once.
 */
#include "control/editor/nc_code_colors.h"

#include <cctype>

#include "control/kernel/core/support_utils.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kColorSection = "NCCodeColors";
constexpr const char* kEditorSection = "Editor";

}  // namespace

CodeColorTable default_code_colors() {
    CodeColorTable table{};
    table.fill(make_rgb(0, 0, 0));
    table[kCommentColorIndex] = make_rgb(0, 128, 0);
    table[code_color_index('G')] = make_rgb(0, 0, 255);
    table[code_color_index('M')] = make_rgb(255, 128, 0);
    table[code_color_index('N')] = make_rgb(0, 0, 128);
    table[code_color_index('T')] = make_rgb(128, 0, 128);
    table[code_color_index('Z')] = make_rgb(255, 0, 0);
    return table;
}

// F to Z are consecutive from entry 3: 'g' becomes 'G' and gives 3 + 1 = 4, 'Z' gives 3 + 20 = 23.
// C gives -1 as well, since its key stands for the comment entry.
int code_color_index(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper == 'A') return 1;
    if (upper == 'D') return 2;
    if (upper >= 'F' && upper <= 'Z') return 3 + (upper - 'F');
    return -1;
}

char code_color_key(int index) {
    if (index == kCommentColorIndex) return 'C';
    if (index == 1) return 'A';
    if (index == 2) return 'D';
    // The inverse of code_color_index for 3..23: entry 4 gives 'F' + 1 = 'G'. Other indexes must
    // not get here.
    return static_cast<char>('F' + index - 3);
}

int word_color_index(std::string_view word) {
    // A letter alone is no word: "G" gives -1, while "G01" gives entry 4.
    if (word.size() < 2) return -1;
    const int index = code_color_index(word[0]);
    if (index < 0 || !is_signed_number(word.substr(1))) return -1;
    return index;
}

CodeColorTable& nc_code_colors() {
    static CodeColorTable table = default_code_colors();
    return table;
}

EditorSettings& editor_settings() {
    static EditorSettings settings;
    return settings;
}

bool load_editor_settings(const platform::ProfileFile& profile) {
    CodeColorTable& table = nc_code_colors();
    // Stops before the last entry, which has no key of its own and so is neither read nor saved.
    for (int i = 0; i < kOtherColorIndex; ++i) {
        const char key[2] = {code_color_key(i), '\0'};
        // Colours are not negative, so -1 can mark a missing key.
        const long value = profile.GetLong(kColorSection, key, -1);
        if (value >= 0) table[static_cast<std::size_t>(i)] = static_cast<ColorRef>(value);
    }
    EditorSettings& settings = editor_settings();
    settings.searchString = profile.GetString(kEditorSection, "SearchString", "");
    settings.replaceString = profile.GetString(kEditorSection, "ReplaceString", "");
    settings.replaceWithString = profile.GetString(kEditorSection, "ReplaceWithString", "");
    settings.flags = profile.GetInt(kEditorSection, "Flags", 5);
    const int showSyntax = profile.GetInt(kEditorSection, "ShowSyntax", 1);
    // 32768 is 0x8000, green 128 with red and blue 0, the same as the default in EditorSettings.
    const auto commentColor = static_cast<ColorRef>(profile.GetLong(kEditorSection, "CommentColor", 32768));
    // Compared before the settings are overwritten below; afterwards the old values would be gone.
    const bool changed = showSyntax != settings.showSyntax || commentColor != settings.commentColor;
    settings.showSyntax = showSyntax;
    settings.commentColor = commentColor;
    return changed;
}

void save_editor_settings(const platform::ProfileFile& profile) {
    const CodeColorTable& table = nc_code_colors();
    for (int i = 0; i < kOtherColorIndex; ++i) {
        const char key[2] = {code_color_key(i), '\0'};
        profile.WriteInt(kColorSection, key, static_cast<long>(table[static_cast<std::size_t>(i)]));
    }
    const EditorSettings& settings = editor_settings();
    profile.WriteString(kEditorSection, "SearchString", settings.searchString);
    profile.WriteString(kEditorSection, "ReplaceString", settings.replaceString);
    profile.WriteString(kEditorSection, "ReplaceWithString", settings.replaceWithString);
    profile.WriteInt(kEditorSection, "Flags", settings.flags);
    profile.WriteInt(kEditorSection, "ShowSyntax", settings.showSyntax);
    profile.WriteInt(kEditorSection, "CommentColor", static_cast<long>(settings.commentColor));
}
