#pragma once
// One window's view of the language file: the texts of its own section.
//
// A window creates an INIFile while it sets itself up, selects its section
// (named after the window) and translates its caption, controls and menus.

#include <span>
#include <string>
#include <vector>

#include "control/services/language/translatable.h"

namespace shell {

class INIFile {
public:
    // Section names keep at most this many characters.
    static constexpr size_t kMaxSectionName = 83;
    // The "&Help" button, translated with the application's texts.
    static constexpr int kHelpButtonId = 1280;

    INIFile() = default;
    virtual ~INIFile() = default;

    // Writes a value under `key` in this object's section.
    virtual int WriteString(const std::string& key, const std::string& value);
    // Reads a value of this object's section; 1 when it has one.
    virtual int GetString(const std::string& key, const std::string& default_value, std::string& out);
    // Leading decimal digits; the default and 0 when the section is absent or
    // the key has no value, else 1.
    virtual int GetInt(const std::string& key, int default_value, int& out);
    virtual int GetDouble(const std::string& key, double default_value, double& out);
    // True exactly when the value is "YES" (any case).
    virtual int GetBool(const std::string& key, bool default_value, bool& out);

    // Opens the process's language file at `section`; 0 when there is none.
    int SetSection(const std::string& section);
    // Opens `path` (completed like the language file, extension "INI" when it
    // has none) at `section`; returns whether the section is in the file.
    int Open(const std::string& path, const std::string& section, const std::string& error_log);
    // Case-insensitive search of a name in a list of names.
    static int HasSection(const std::vector<std::string>& names, const std::string& name);

    int Translate(std::string& text);
    int TranslateDialog(TranslatableWindow& window, std::span<const int> control_ids);
    int TranslateMenu(TranslatableMenu& menu);
    // The status-bar prompt (which_part 0) or the tool tip (nonzero) of a
    // command, translated.
    int TranslateCommandPrompt(unsigned command_id, std::string& out, int which_part);
    // Replaces every occurrence of `piece` in `target` by its translation.
    int TranslateSubstring(std::string& target, const std::string& piece);

    const std::string& Section() const { return section_; }
    bool SectionPresent() const { return section_present_; }

private:
    std::string ReadValue(const std::string& key) const;

    std::string path_;
    std::string section_;
    std::string error_log_;
    bool section_present_ = false;
};

}  // namespace shell
