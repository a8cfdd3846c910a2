#pragma once
// One lookup of an English text in a section of the language file, with the
// handling of a missing text (internal to the language service).

#include <string>

#include "control/services/language/language_state.h"

namespace shell::language_detail {

// Translates `text` in place through `section` of `language_path`. Returns 1
// when translated (or when the error log failed and the text became "String
// not found"), 0 for an empty text or a missing one (which is logged to
// `error_log_path` and added to the language file with the "(*)" mark).
// `flags` are the calling function's own; translation must be active.
int lookup_text(std::string& text, const std::string& section, LookupFlags& flags, const std::string& language_path,
                const std::string& error_log_path);

}  // namespace shell::language_detail
