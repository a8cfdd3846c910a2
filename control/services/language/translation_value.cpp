/*
 * Converts between texts as the program shows them and the single-line form kept in the language
 * file. Decoding first cuts the comment and then resolves the escapes, so a pair of backslashes
 * always starts a comment and never reaches the escape loop.
 */
#include "control/services/language/translation_value.h"

namespace shell {
namespace {

std::string_view cut_comment(std::string_view value) {
    const size_t slashes = value.find("//");
    const size_t backslashes = value.find("\\\\");
    // npos is the largest size_t, so min picks the marker that is present, or the earlier of two.
    // "Datei  // file" becomes "Datei"; a value without a comment keeps its trailing blanks.
    const size_t cut = std::min(slashes, backslashes);
    if (cut == std::string_view::npos) return value;
    value = value.substr(0, cut);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

}  // namespace

std::string decode_translation(std::string_view value) {
    value = cut_comment(value);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The '\0' stands in after the last character, so a backslash at the very end is copied as
        // it is.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (c == '\\' && (next == 'n' || next == 'N')) {
            out += '\n';
            ++i;
        } else if (c == '\\' && (next == 's' || next == 'S')) {
            out += "  ";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string encode_language_key(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

bool storable_language_key(std::string_view key) {
    if (key.empty() || key.find('=') != std::string_view::npos) return false;
    // Leading blanks are skipped before the test, so "  [x]" is refused like "[x]", and so is a
    // key of blanks alone.
    const size_t first = key.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    return key[first] != '[' && key[first] != ';';
}

}  // namespace shell
