/*
 * Finds the language file and its error log and merges the program folder's file with the user's
 * copy of the same name. init_language sets the paths, and set_language_data_folder must follow
 * it, since init_language starts with a reset that also clears the data folder. Reads try the
 * user's copy first; writes choose one target through write_target. The shared state is guarded by
 * one mutex, which the file accesses of language_read, language_write and language_section_names
 * do not hold.
 */
#include "control/services/language/language_file.h"

#include <filesystem>

#include "platform/files/writable.h"
#include "control/services/language/language_state.h"
#include "platform/files/files.h"
#include "platform/process/self.h"
#include "platform/profile/profile.h"

namespace fs = std::filesystem;

namespace shell {
namespace language_detail {

// A function-local static is constructed at the first call, so code that runs during static
// initialization can use it too.
LanguageState& state() {
    static LanguageState instance;
    return instance;
}

// Only the file name is kept: "/opt/app/MIVO.DEU" with the data folder "/home/u/data/" gives
// "/home/u/data/MIVO.DEU". Plain concatenation works because set_language_data_folder adds the
// trailing separator.
std::string user_copy_of(const LanguageState& s, const std::string& path) {
    if (s.data_folder.empty() || path.empty()) return {};
    return s.data_folder + fs::path(path).filename().string();
}

namespace {

bool exists_nocase(const std::string& path) { return !path.empty() && platform::find_path_nocase(path).has_value(); }

}  // namespace

// Needs both a configured extension and a file in at least one of the two places, so it has to run
// again whenever the paths or the data folder change.
void refresh_active(LanguageState& s) {
    s.active =
        s.extension_configured && (exists_nocase(s.language_path) || exists_nocase(user_copy_of(s, s.language_path)));
}

}  // namespace language_detail

using namespace language_detail;

namespace {

// Maximum length of a translation, as the language file allows.
constexpr size_t kValueBuffer = 512;

// The folder must be writable even when the file exists. A file that does not exist yet counts as
// writable, since it can be created there.
bool file_writable_in_place(const std::string& path) {
    const fs::path resolved = platform::resolve_path_nocase(path);
    if (!platform::folder_writable(resolved.parent_path())) return false;
    return !platform::file_exists(resolved) || !platform::is_read_only(resolved);
}

std::string read_entry(const std::string& file, const std::string& section, const std::string& key) {
    return platform::get_private_profile_string(section, key, "", file, kValueBuffer);
}

// Where an addition to `path` goes; empty when nowhere.
std::string write_target(const LanguageState& s, const std::string& path) {
    // Files other than the process's language file have no user copy and are written where they
    // are.
    if (path != s.language_path) return path;
    const bool program_copy_exists = platform::find_path_nocase(path).has_value();
    if (program_copy_exists && file_writable_in_place(path)) return path;
    const std::string user_copy = user_copy_of(s, path);
    if (!user_copy.empty()) return user_copy;
    // Last choice: without a data folder, a new file may still be started in the program folder.
    // This comes after the user's copy, so a missing program file is not created there while a
    // data folder is known.
    if (!program_copy_exists && file_writable_in_place(path)) return path;
    return {};
}

std::string join_folder_name(const fs::path& folder, const std::string& name) { return (folder / name).string(); }

}  // namespace

// Fills in only what is missing: "texts" with "ERR" becomes "texts.ERR" in the executable's
// folder. `default_extension` is given without its dot, and an empty name takes the executable's.
std::string complete_language_path(const std::string& path, const std::string& default_extension) {
    fs::path p(platform::from_windows_path(path));
    fs::path folder = p.parent_path();
    std::string name = p.stem().string();
    std::string extension = p.extension().string();
    const fs::path exe = platform::executable_path();
    if (folder.empty()) folder = exe.parent_path();
    if (name.empty()) name = exe.stem().string();
    if (extension.empty() && !default_extension.empty()) extension = "." + default_extension;
    return join_folder_name(folder, name + extension);
}

int init_language(const std::string& base_name, const std::string& error_log_path) {
    // Called before the lock below, because reset_language locks the same mutex itself.
    reset_language();
    if (base_name.empty()) return 0;
    const fs::path exe = platform::executable_path();
    if (exe.empty()) return 0;

    fs::path base(platform::from_windows_path(base_name));
    fs::path folder = base.parent_path().empty() ? exe.parent_path() : base.parent_path();
    std::string name = base.stem().empty() ? exe.stem().string() : base.stem().string();
    std::string extension = base.extension().string();
    // Drops the dot, so ".DEU" becomes "DEU"; a lone "." counts as no extension.
    if (extension.size() > 1)
        extension.erase(0, 1);
    else
        extension.clear();
    // An extension in the base name wins; otherwise the language comes from Language.INI in the
    // same folder. With "MIVO" and ApplicationLanguage=DEU the file is "MIVO.DEU"; with no entry
    // the path stays "MIVO" and translation remains inactive.
    if (extension.empty()) {
        extension =
            platform::get_private_profile_string("General", "ApplicationLanguage", "", folder / "Language.INI", 256);
    }

    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    s.extension_configured = !extension.empty();
    s.language_path = join_folder_name(folder, extension.empty() ? name : name + "." + extension);
    s.error_log_path = error_log_path.empty() ? join_folder_name(folder, name + ".ERR")
                                              : complete_language_path(error_log_path, "ERR");
    std::error_code ignored;
    // Each start begins without the previous log; the error is ignored because there may be none
    // to remove.
    fs::remove(s.error_log_path, ignored);
    refresh_active(s);
    return 1;
}

void set_language_data_folder(const std::string& data_folder) {
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    s.data_folder = data_folder.empty() ? std::string() : platform::add_trailing_separator(data_folder);
    // A log left in the data folder by an earlier run goes, as the one in the
    // program folder did at start.
    const std::string old_log = user_copy_of(s, s.error_log_path);
    // A log this run has already written there is kept.
    if (!old_log.empty() && !s.logs_written.count(old_log)) {
        std::error_code ignored;
        fs::remove(old_log, ignored);
    }
    // A language file found only in the data folder can switch translation on at this point.
    refresh_active(s);
}

void reset_language() {
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    s.language_path.clear();
    s.error_log_path.clear();
    s.data_folder.clear();
    s.extension_configured = false;
    s.active = false;
    s.logs_written.clear();
    s.app_string_flags = {};
    s.ini_file_flags = {};
}

bool translation_active() {
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    return s.active;
}

std::string language_file_path() {
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    return s.language_path;
}

std::string language_error_log_path() {
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    return s.error_log_path;
}

std::string language_read(const std::string& path, const std::string& section, const std::string& key) {
    std::string user_copy;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        if (path == s.language_path) user_copy = user_copy_of(s, path);
    }
    if (!user_copy.empty()) {
        std::string value = read_entry(user_copy, section, key);
        // An empty entry in the user's copy does not hide the program folder's value; the read
        // falls through to it.
        if (!value.empty()) return value;
    }
    return read_entry(path, section, key);
}

bool language_write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    std::string target;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        target = write_target(s, path);
    }
    if (target.empty()) return false;
    // The raw write: a read-only language file is left as the translator set it.
    return platform::write_private_profile_string_once(section, key, value, target);
}

// The user's sections come first and names are compared without case, so "Main" in the user's copy
// and "MAIN" in the program's file give one entry, spelled "Main".
std::vector<std::string> language_section_names(const std::string& path) {
    std::string user_copy;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        if (path == s.language_path) user_copy = user_copy_of(s, path);
    }
    std::vector<std::string> names;
    auto add = [&names](const std::vector<std::string>& more) {
        for (const auto& name : more) {
            bool known = false;
            for (const auto& n : names) known = known || platform::equals_nocase(n, name);
            if (!known) names.push_back(name);
        }
    };
    if (!user_copy.empty()) add(platform::get_profile_section_names(user_copy));
    add(platform::get_profile_section_names(path));
    return names;
}

std::string writable_error_log(const std::string& configured_path) {
    if (configured_path.empty()) return {};
    // Tested before the lock is taken, as the configured path needs nothing from the shared state.
    if (file_writable_in_place(configured_path)) return configured_path;
    LanguageState& s = state();
    std::lock_guard guard(s.mutex);
    return user_copy_of(s, configured_path);
}

}  // namespace shell
