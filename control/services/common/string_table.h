#pragma once
// The program's string table: texts looked up by number.
//
// Each subsystem adds the texts it owns; a later addition under the same
// number replaces the earlier one. Lookups are safe from any thread.

#include <initializer_list>
#include <string>

namespace shell {

struct ResString {
    unsigned id;
    const char* text;
};

void add_res_strings(std::initializer_list<ResString> strings);

// The text of `id`, or the empty text when the table has none.
std::string res_string_raw(unsigned id);
bool has_res_string(unsigned id);

// Numbers of the shell's own texts.
enum ShellStringId : unsigned {
    IDS_WRONG_CURRENT_PASSWORD = 2108,
    IDS_PASSWORDS_DIFFER = 2109,
    IDS_INCORRECT_PASSWORD = 2151,
    IDS_UNKNOWN = 2154,
    IDS_SECURITY_SAVE_ERROR = 2158,
    IDS_ALREADY_RUNNING = 2199,
    IDS_NO_MACHINE_CONFIGS = 3006,
    IDS_CONFIG_FILE_NOT_FOUND = 3007,
};

}  // namespace shell
