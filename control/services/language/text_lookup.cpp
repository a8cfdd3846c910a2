/*
 * Replaces an English text with its translation from one section of the language file. A missing
 * text is handled under lookup_mutex: it is appended to the error log and then, unless the log has
 * just failed to open or write, added to the language file with its mark. The caller's LookupFlags
 * carry state from one lookup to the next: whether the log is still to be started afresh, and
 * whether it has failed and is to be left alone.
 */
#include "control/services/language/text_lookup.h"

#include <cstdio>
#include <mutex>

#include "control/services/common/message_box.h"
#include "platform/log/safe_format.h"
#include "control/services/common/wall_clock.h"
#include "control/services/language/language_file.h"
#include "control/services/language/translation_value.h"

namespace shell::language_detail {
namespace {

constexpr const char* kNotFound = "String not found";

// Serialises the missing-text handling (flags, error log, additions).
std::mutex lookup_mutex;

enum class LogResult { logged, skipped, open_failed, write_failed, close_failed };

LogResult append_to_error_log(const std::string& log_path, const std::string& language_path, const std::string& section,
                              const std::string& key, LookupFlags& flags) {
    if (log_path.empty()) return LogResult::skipped;  // no writable place known yet
    // While the flag is pending, "wb" empties the log left from before; later entries append.
    // Binary mode keeps the "\r\n" endings exactly as written.
    std::FILE* file = std::fopen(log_path.c_str(), flags.first_missing_pending ? "wb" : "ab");
    if (!file) return LogResult::open_failed;
    {
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        s.logs_written.insert(log_path);
    }
    std::string text;
    if (flags.first_missing_pending) {
        flags.first_missing_pending = false;
        const std::tm now = local_time(wall_now());
        text += "\t*** See file: " + format_mdy(now) + " " + format_hms(now) + " " + language_path + "***\r\n\r\n";
    }
    text += std::string(kNotFound) + ". Section: [" + section + "]  Key: " + key + "\r\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose writes out what is still buffered, so a full disk may show only here. It runs after a
    // short write too, so the file is not left open.
    const bool closed = std::fclose(file) == 0;
    if (!written) return LogResult::write_failed;
    return closed ? LogResult::logged : LogResult::close_failed;
}

}  // namespace

int lookup_text(std::string& text, const std::string& section, LookupFlags& flags, const std::string& language_path,
                const std::string& error_log_path) {
    const std::string key = encode_language_key(text);
    const std::string value = language_read(language_path, section, key);
    if (!value.empty()) {
        text = decode_translation(value);
        return 1;
    }

    std::string message;
    int result = 0;
    {
        std::lock_guard guard(lookup_mutex);
        // A failure turns logging off for these flags: later missing texts raise no further box,
        // but are still added to the language file.
        if (!flags.error_log_failed) {
            const std::string log_path = writable_error_log(error_log_path);
            switch (append_to_error_log(log_path, language_path, section, key, flags)) {
            case LogResult::logged:
            case LogResult::skipped: break;
            case LogResult::open_failed:
                flags.error_log_failed = true;
                message = platform::format_message("Cannot open file: %s", {log_path});
                result = 1;
                break;
            case LogResult::write_failed:
                flags.error_log_failed = true;
                message = platform::format_message("Cannot write file: %s", {log_path});
                result = 1;
                break;
            // Unlike the two cases above, result stays 0: the box appears, yet the text stays
            // English and is still added below.
            case LogResult::close_failed:
                flags.error_log_failed = true;
                message = platform::format_message("Cannot close file: %s", {log_path});
                break;
            }
        }
        if (result == 0 && storable_language_key(key)) {
            language_write(language_path, section, key, key + "(*)");
        }
    }
    if (result == 1) text = kNotFound;
    // Shown after lookup_mutex is released, so an open box does not hold up missing texts on other
    // threads.
    if (!message.empty()) show_message(message, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return result;
}

}  // namespace shell::language_detail
