/*
 * Translates the program's own texts and feeds them to message boxes, tool tips and string-table
 * callers. The calls here that translate end in translate_app_string, which takes the paths and
 * flags from the shared LanguageState and hands the work to lookup_text.
 */
#include "control/services/language/translate.h"

#include "platform/log/safe_format.h"
#include "control/services/common/string_table.h"
#include "control/services/common/wall_clock.h"
#include "control/services/language/language_state.h"
#include "control/services/language/text_lookup.h"

namespace shell {

using namespace language_detail;

namespace {

constexpr const char* kApplicationStrings = "ApplicationStrings";

}  // namespace

int translate_app_string(std::string& text) {
    if (text.empty()) {
        show_message("Cannot find NULL string", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return 0;
    }
    std::string language_path, error_log;
    LookupFlags* flags;
    {
        // The paths are copied and the lock is dropped before the lookup, because
        // append_to_error_log locks the same non-recursive mutex. The flags are passed by pointer,
        // since lookup_text must update the shared ones; it does so under lookup_mutex.
        LanguageState& s = state();
        std::lock_guard guard(s.mutex);
        if (!s.active) return 1;
        language_path = s.language_path;
        error_log = s.error_log_path;
        flags = &s.app_string_flags;
    }
    return lookup_text(text, kApplicationStrings, *flags, language_path, error_log);
}

int message_box_tr(const std::string& text, unsigned type, unsigned help_id) {
    std::string shown = text;
    translate_app_string(shown);
    return show_message(shown, type, help_id);
}

int message_box_res(unsigned id, unsigned type, unsigned help_id) {
    return show_message(load_res_string(id), type, help_id);
}

int message_box_res_arg(unsigned id, const std::string& arg, unsigned type, unsigned help_id) {
    // The format is translated before the argument goes in, so one language entry serves every
    // value of `arg`.
    return show_message(platform::format_message(load_res_string(id), {arg}), type, help_id);
}

std::string load_res_string(unsigned id) {
    std::string text = res_string_raw(id);
    translate_app_string(text);
    return text;
}

std::string load_res_string_raw(unsigned id) { return res_string_raw(id); }

std::string load_res_tip(unsigned id) {
    const std::string text = load_res_string(id);
    // "Open a file\nOpen" gives "Open". Only the first newline counts; any later one stays in the
    // tip.
    const auto newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

std::string format_date_time(bool with_date) {
    // The clock is read once, so date and time agree even at midnight.
    const std::tm now = local_time(wall_now());
    return with_date ? format_mdy(now) + " " + format_hms(now) : format_hms(now);
}

}  // namespace shell
