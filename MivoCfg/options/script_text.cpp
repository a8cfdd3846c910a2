/*
 * Gathers a script from the comment entries of one INI section. ReadScriptFile loads the file and
 * passes it to ReadScriptSection, which hands the comments to script_line and joins what comes
 * back.
 */
#include "MivoCfg/options/script_text.h"

#include "MivoCfg/ini/mem_ini.h"

namespace mivocfg {
namespace {

bool is_script_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t skip_script_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_script_blank(text[at])) ++at;
    return at;
}

// False for a quote that is the last character, which script_line's copying loop then takes as the
// start of a remark.
bool doubled_quote_at(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] == '\'' && text[at + 1] == '\'';
}

}  // namespace

std::string script_line(std::string_view comment_line) {
    const auto semicolon = comment_line.find(';');
    if (semicolon == std::string_view::npos) return {};
    std::size_t at = skip_script_blanks(comment_line, semicolon + 1);
    if (at < comment_line.size() && comment_line[at] == ';') return {};  // a comment of the file itself
    if (at < comment_line.size() && comment_line[at] == '\'') {
        if (!doubled_quote_at(comment_line, at)) return {};  // a script comment
        ++at;                                                // go on from the second of the two quotes
    }
    at = skip_script_blanks(comment_line, at);

    std::string text;
    // For "; say ''hi'' ' note" this yields "say 'hi' ": each pair adds one quote, the lone quote
    // ends the loop, and the blank before it stays.
    while (at < comment_line.size()) {
        if (comment_line[at] == '\'') {
            if (!doubled_quote_at(comment_line, at)) break;  // a remark follows
            ++at;
        }
        text += comment_line[at++];
    }
    return text;
}

int ReadScriptSection(const CMemINI& model, std::string& script, std::string_view section) {
    script.clear();
    const auto found = model.FindSection(section);
    if (!found) return 0;
    for (const INIValue& entry : found->entries()) {
        if (!entry.is_comment()) continue;
        // Comments that contribute nothing add no line end either, so line numbers within the
        // script count only the kept lines.
        const std::string line = script_line(entry.key());
        if (!line.empty()) script += line + "\n";
    }
    return script.empty() ? 0 : 1;
}

int ReadScriptFile(std::string_view path, std::string& script, std::string_view section) {
    CMemINI model;
    if (!model.Load(path)) return 0;
    return ReadScriptSection(model, script, section);
}

}  // namespace mivocfg
