/*
 * Reads, writes and translates texts through one section of a language file. SetSection or Open
 * has to come first: they fix the path, the section and whether that section exists, and until
 * then the getters answer with their defaults. The getters share ReadValue, where an empty value
 * counts as a missing one. Controls, menus, prompts and substrings all end in Translate, which
 * passes the text to lookup_text together with flags kept in the process-wide language state.
 */
#include "control/services/language/ini_file.h"

#include <cstdlib>

#include "control/services/common/string_table.h"
#include "control/services/language/language_state.h"
#include "control/services/language/text_lookup.h"
#include "control/services/language/translate.h"
#include "control/services/language/translation_value.h"
#include "platform/files/files.h"
#include "platform/profile/text_convert.h"

namespace shell {

using namespace language_detail;

namespace {

constexpr unsigned kIdleMessageId = 57345;
constexpr unsigned kIdlePromptString = 2053;

// Framework commands whose prompts are not the program's own.
bool prompt_skipped(unsigned id) {
    return id == 0 || id == 59419 || (id >= 61184 && id <= 61187) || id == 61190 || id == 61202;
}

}  // namespace

// The paths are copied under the lock and the lock is released before Open, because Open calls
// language_file_path, which takes the same non-recursive mutex.
int INIFile::SetSection(const std::string& section) {
    std::string path, error_log;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        path = s.language_path;
        error_log = s.error_log_path;
    }
    if (path.empty()) return 0;
    return Open(path, section, error_log);
}

int INIFile::Open(const std::string& path, const std::string& section, const std::string& error_log) {
    // The process's own language file is taken as it stands. It may have no extension, and
    // completing it would add ".INI"; the path would then no longer equal the stored one, and the
    // user's copy would be left out of reads and writes.
    path_ = path == language_file_path() ? path : complete_language_path(path, "INI");
    section_ = section.substr(0, kMaxSectionName);
    error_log_ = error_log;
    section_present_ = HasSection(language_section_names(path_), section_) != 0;
    return section_present_ ? 1 : 0;
}

int INIFile::HasSection(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names) {
        if (platform::equals_nocase(n, name)) return 1;
    }
    return 0;
}

// Relies on the presence found by Open, so a missing section costs no file access. The key is
// encoded exactly as in WriteString, or written entries would not be found again.
std::string INIFile::ReadValue(const std::string& key) const {
    if (path_.empty() || !section_present_) return {};
    return language_read(path_, section_, encode_language_key(key));
}

int INIFile::WriteString(const std::string& key, const std::string& value) {
    if (path_.empty()) return 0;
    return language_write(path_, section_, encode_language_key(key), value) ? 1 : 0;
}

int INIFile::GetString(const std::string& key, const std::string& default_value, std::string& out) {
    const std::string value = ReadValue(key);
    out = value.empty() ? default_value : value;
    return value.empty() ? 0 : 1;
}

int INIFile::GetInt(const std::string& key, int default_value, int& out) {
    const std::string value = ReadValue(key);
    if (value.empty()) {
        out = default_value;
        return 0;
    }
    // Text that does not start with a number still counts as a value: "12mm" gives 12, "abc" gives
    // 0, and both return 1.
    out = std::atoi(value.c_str());
    return 1;
}

int INIFile::GetDouble(const std::string& key, double default_value, double& out) {
    const std::string value = ReadValue(key);
    if (value.empty()) {
        out = default_value;
        return 0;
    }
    out = platform::strtod_c(value);
    return 1;
}

int INIFile::GetBool(const std::string& key, bool default_value, bool& out) {
    const std::string value = ReadValue(key);
    if (value.empty()) {
        out = default_value;
        return 0;
    }
    // Anything else that is not empty, "1" or "TRUE" included, gives false and not the default.
    out = platform::equals_nocase(value, "YES");
    return 1;
}

int INIFile::Translate(std::string& text) {
    if (text.empty()) {
        show_message("Cannot find NULL string", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return 0;
    }
    LookupFlags* flags;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        // Without an active language the text stays unchanged and counts as found, so callers
        // carry on with the original wording.
        if (!s.active || path_.empty()) return 1;
        flags = &s.ini_file_flags;
    }
    return lookup_text(text, section_, *flags, path_, error_log_);
}

// The caption and the Help button use the application's texts, the listed controls this object's
// section. Ids the window does not have are skipped, and a text that is not found is simply set
// again as it was.
int INIFile::TranslateDialog(TranslatableWindow& window, std::span<const int> control_ids) {
    std::string caption = window.caption();
    if (!caption.empty()) {
        translate_app_string(caption);
        window.set_caption(caption);
    }
    if (window.has_control(kHelpButtonId)) {
        std::string help = window.control_text(kHelpButtonId);
        translate_app_string(help);
        window.set_control_text(kHelpButtonId, help);
    }
    for (int id : control_ids) {
        if (!window.has_control(id)) continue;
        std::string text = window.control_text(id);
        Translate(text);
        window.set_control_text(id, text);
    }
    return 1;
}

int INIFile::TranslateMenu(TranslatableMenu& menu) {
    const int count = menu.item_count();
    for (int position = 0; position < count; ++position) {
        std::string text = menu.item_text(position);
        if (text.empty()) continue;  // separator
        const int found = Translate(text);
        // An entry that opens a submenu is addressed by position, a plain command by its id. The
        // submenu is walked even when its own title has no translation.
        if (TranslatableMenu* sub = menu.submenu(position)) {
            if (found) menu.set_item_text_by_position(position, text);
            TranslateMenu(*sub);
        } else if (found) {
            menu.set_item_text_by_id(menu.item_id(position), text);
        }
    }
    return 1;
}

// The string resource holds both parts, split at the first line feed: "Save the file\nSave" gives
// "Save the file" for part 0 and "Save" for the rest. Skipped ids return 1 with an empty `out`; a
// resource without a line feed returns 0.
int INIFile::TranslateCommandPrompt(unsigned command_id, std::string& out, int which_part) {
    out.clear();
    if (prompt_skipped(command_id)) return 1;
    const unsigned id = command_id == kIdleMessageId ? kIdlePromptString : command_id;
    const std::string text = res_string_raw(id);
    const size_t newline = text.find('\n');
    if (text.empty() || newline == std::string::npos) return 0;
    std::string part = which_part == 0 ? text.substr(0, newline) : text.substr(newline + 1);
    if (part.empty()) return 1;  // a command with a tip and no prompt: nothing to look up
    const int result = Translate(part);
    out = part;
    return result;
}

int INIFile::TranslateSubstring(std::string& target, const std::string& piece) {
    std::string translated = piece;
    if (!Translate(translated)) return 0;
    if (translated == piece || piece.empty()) return 1;
    // The result is built apart from `target`, and the search resumes behind the piece just
    // replaced. A translation that contains the piece, such as "Tool" becoming "Tool-Nr", is
    // therefore not replaced again.
    std::string out;
    size_t from = 0;
    for (size_t at = target.find(piece); at != std::string::npos; at = target.find(piece, from)) {
        out.append(target, from, at - from);
        out += translated;
        from = at + piece.size();
    }
    out.append(target, from, std::string::npos);
    target = out;
    return 1;
}

}  // namespace shell
