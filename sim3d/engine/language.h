#pragma once
// The control's language file: LANGUAGE.INI beside the host names the
// language, Ko3DSim.<LANG> beside the host holds the texts. Without a
// language file every text is its key.

#include <string>
#include <string_view>

namespace ko3d {

inline constexpr const char* kApplicationStrings = "ApplicationStrings";

// Finds the host folder (the host program's own folder unless the host set
// engine().hostFolder), reads the language and the language file, then
// locates the resource folder.
void LoadLanguageSettings();

struct LanguageText {
    bool lookedUp = false;  // false without a language file: the text is the key
    std::string text;
};

// A key missing from the language file gives "String not found" and one line
// in Ko3DSim.ERR (beside the host, or in the user's data folder when the
// host folder is not writable).
LanguageText GetLanguageString(std::string_view section, std::string_view key);

// A text of section "ApplicationStrings".
std::string ApplicationString(std::string_view key);

}  // namespace ko3d
