/*
 * Splits command text into words, keeps a copy of the words for the whole run and searches word
 * lists for switches. save_argv fills the store, and saved_switch searches a copy taken from it.
 * The store is empty until save_argv has run, so earlier lookups find nothing.
 */
#include "control/services/cmdline/saved_argv.h"

#include <mutex>

#include "control/services/cmdline/command_line_info.h"
#include "platform/files/files.h"

namespace shell {
namespace {

// Guards saved_words. get_saved_argv returns a copy, so searches run without holding the lock.
std::mutex saved_mutex;
std::vector<std::string> saved_words;

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::equals_nocase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::vector<std::string> split_command_line(std::vector<std::string> base, std::string_view text) {
    std::string word;
    bool inWord = false, quoted = false;
    // Quotes only toggle a state and don't end a word: `a "b c"d` gives "a" and "b cd". With an
    // unclosed quote, the rest of the text is one word.
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word of its own
        } else if (c == ' ' && !quoted) {
            if (inWord) base.push_back(std::move(word));
            // A moved-from string has no certain content, so it is cleared before the next word.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) base.push_back(std::move(word));
    return base;
}

void save_argv(const std::vector<std::string>& words) {
    std::lock_guard guard(saved_mutex);
    saved_words.assign(words.begin(), words.begin() + std::min(words.size(), kMaxSavedWords));
}

std::vector<std::string> get_saved_argv() {
    std::lock_guard guard(saved_mutex);
    return saved_words;
}

void clear_saved_argv() {
    std::lock_guard guard(saved_mutex);
    saved_words.clear();
}

bool find_switch(const std::vector<std::string>& words, std::string_view name, std::string* value) {
    for (const auto& word : words) {
        const bool is_switch = is_switch_word(word);
        // An empty name turns the search round and skips the switches.
        if (name.empty()) {
            if (is_switch) continue;
            if (value) *value = word;
            return true;
        }
        if (!is_switch) continue;
        const std::string_view text = std::string_view(word).substr(1);
        // With the name "DS", the word "-ds5" matches and `value` becomes "5". Without a match
        // `value` is left as it was.
        if (value && starts_with_nocase(text, name)) {
            *value = std::string(text.substr(name.size()));
            return true;
        }
        if (!value && platform::equals_nocase(text, name)) return true;
    }
    return false;
}

bool saved_switch(std::string_view name) {
    // Passed only to select matching by prefix; its content is dropped.
    std::string ignored;
    return find_switch(get_saved_argv(), name, &ignored);
}

}  // namespace shell
