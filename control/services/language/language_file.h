#pragma once
// Where the language file and its error log are, and how they are read and
// written.
//
// The language file `MIVO.<ext>` lives in the program folder, which an
// installed system may not let the user write. Additions the program makes
// (the "(*)" entries of missing texts) and the error log `MIVO.ERR` then go
// to a copy of the same name in the user's data folder, and that copy is read
// on top of the program folder's file.

#include <string>
#include <vector>

namespace shell {

// Sets the language up once at start (base name "MIVO", no error log path).
// Returns 0 for an empty base name or when the executable's path is unknown;
// nothing is translated then.
int init_language(const std::string& base_name, const std::string& error_log_path = "");

// The user's data folder, once known: the writable place for additions and
// the error log when the program folder is not writable.
void set_language_data_folder(const std::string& data_folder);

// Forgets everything init_language set up (tests; a new start).
void reset_language();

bool translation_active();
std::string language_file_path();
std::string language_error_log_path();

// Completes a language-file name as init_language does: missing folder from
// the executable's folder, missing extension `default_extension`.
std::string complete_language_path(const std::string& path, const std::string& default_extension);

// Reading and writing one language file, the user's copy included when the
// file is the process's language file.
std::string language_read(const std::string& path, const std::string& section, const std::string& key);
// False when the entry could not be stored anywhere.
bool language_write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);
std::vector<std::string> language_section_names(const std::string& path);

// The file the error log of `configured_path` is written to: the configured
// one when its folder is writable, else the same name in the data folder;
// empty when no writable place is known yet.
std::string writable_error_log(const std::string& configured_path);

}  // namespace shell
