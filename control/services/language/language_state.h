#pragma once
// Process-wide state of the language service (internal to it).

#include <mutex>
#include <set>
#include <string>

namespace shell::language_detail {

// Per lookup function: a missing text is the first of this run until one is
// logged; a failed error log stops the logging of that function.
struct LookupFlags {
    bool first_missing_pending = true;
    bool error_log_failed = false;
};

struct LanguageState {
    std::mutex mutex;
    std::string language_path;   // program folder's MIVO.<ext>
    std::string error_log_path;  // as configured (program folder)
    std::string data_folder;     // user's writable folder, '/'-terminated; empty until known
    bool extension_configured = false;
    bool active = false;
    std::set<std::string> logs_written;  // error logs created by this run
    LookupFlags app_string_flags;        // translate_app_string
    LookupFlags ini_file_flags;          // INIFile::Translate
};

LanguageState& state();

// Recomputes `active` (caller holds the lock).
void refresh_active(LanguageState& s);

// The user's copy of a file of the program folder (empty when no data
// folder is known). Caller holds the lock.
std::string user_copy_of(const LanguageState& s, const std::string& path);

}  // namespace shell::language_detail
