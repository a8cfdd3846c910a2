#pragma once
// Translation of the program's English texts through the language file.
//
// Every text is looked up under its English form. A text the language file
// lacks is shown in English, listed in the error log `MIVO.ERR` and added to
// the language file with the "(*)" mark, so the next run shows it marked and
// a translator finds it.

#include <string>

#include "control/services/common/message_box.h"
#include "control/services/language/language_file.h"

namespace shell {

// Translates in place through section [ApplicationStrings]. 1: translated,
// unchanged because translation is off, or the error log failed (the text is
// then "String not found"); 0: empty text, or a missing text (collected).
int translate_app_string(std::string& text);

// A message box with the translated text.
int message_box_tr(const std::string& text, unsigned type, unsigned help_id = 0);
// A message box with the translated string-table text `id`.
int message_box_res(unsigned id, unsigned type, unsigned help_id = 0);
// A message box with the translated string-table text `id` used as the
// format of one text argument ("... (%s)"); a translation cannot make the
// format read anything but that argument.
int message_box_res_arg(unsigned id, const std::string& arg, unsigned type, unsigned help_id = 0);

// The string-table text of `id`, translated / as it is. Returned by value:
// the texts stay valid however many calls follow, on any thread.
std::string load_res_string(unsigned id);
std::string load_res_string_raw(unsigned id);
// The tool-tip part of a command's translated text (after its prompt and
// newline), or the whole text when it has no prompt.
std::string load_res_tip(unsigned id);

// The local time "hh:mm:ss", with the date "mm/dd/yyyy hh:mm:ss".
std::string format_date_time(bool with_date);

}  // namespace shell
