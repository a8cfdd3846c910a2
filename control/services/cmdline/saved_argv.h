#pragma once
// The command-line words kept for the whole run, and the lookup of switches
// in them ("OFFLINE", "DS", "SIMATC").

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// At most this many words are kept.
inline constexpr size_t kMaxSavedWords = 32;

// `base` followed by the blank-separated words of `text` (runs of blanks
// skipped); blanks between double quotes belong to the word, as in a
// folder name, and the quotes are dropped.
std::vector<std::string> split_command_line(std::vector<std::string> base, std::string_view text);

// Keeps the words (the first kMaxSavedWords) for find_switch lookups
// anywhere in the program; thread-safe.
void save_argv(const std::vector<std::string>& words);
std::vector<std::string> get_saved_argv();
void clear_saved_argv();

// Looks at the words in order until one matches. A switch is a word that
// begins with "-" or "/" (is_switch_word).
// - name and `value`: a switch whose text after the prefix begins with the
//   name (any case) matches; the rest of the word goes to `value`;
// - name without `value`: a switch whose text equals the name (any case);
// - empty name: the first word that is not a switch, copied into `value`.
bool find_switch(const std::vector<std::string>& words, std::string_view name, std::string* value = nullptr);

// find_switch in the saved words with a value buffer (so "-OFFLINEX" also
// selects "OFFLINE", as the program always looked them up).
bool saved_switch(std::string_view name);

}  // namespace shell
