#include "control/kernel/parse/bracket_cache.h"

#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

namespace {

// The slots of `text` and the text with a "1" in place of each; false when
// a reference is invalid whatever the variables hold (the substitution then
// reports it).
bool find_slots(std::string_view text, CompiledBracket& out, std::string& templ, std::vector<std::size_t>& at) {
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        BracketSlot slot;
        if (c == 'V' || c == 'v') {
            ++pos;
            const long n = read_macro_digits(text, pos);
            if (n < 1 || n > kVValueCount) return false;
            slot = {BracketSlot::V_VALUE, static_cast<int>(n)};
        } else if (c == '#') {
            ++pos;
            const bool indirect = pos < text.size() && text[pos] == '9';
            if (indirect) ++pos;
            const long n = read_macro_digits(text, pos);
            if (!macro_number_valid(n)) return false;
            slot = {indirect ? BracketSlot::INDIRECT : BracketSlot::VARIABLE, static_cast<int>(n)};
        } else {
            templ += c;
            ++pos;
            continue;
        }
        out.slots.push_back(slot);
        at.push_back(templ.size());
        templ += '1';
    }
    return true;
}

}  // namespace

// A plain loop: find_first_of searches its three characters at every
// position of the text.
bool bracket_has_reference(std::string_view text) {
    for (const char c : text)
        if (c == '#' || c == 'V' || c == 'v') return true;
    return false;
}

const CompiledBracket& BracketCache::Get(std::string_view text) {
    // A bracket without references is mostly a line's substituted text,
    // new with every pass: it is evaluated as it stands, not kept.
    static const CompiledBracket kAsItStands;
    if (!bracket_has_reference(text)) return kAsItStands;
    if (const auto found = entries_.find(text); found != entries_.end()) return found->second;
    if (entries_.size() >= kMaxEntries) entries_.clear();
    CompiledBracket compiled;
    std::string templ;
    std::vector<std::size_t> at;
    if (find_slots(text, compiled, templ, at)) compiled.expression = compile_expression(templ, at);
    return entries_.emplace(std::string(text), std::move(compiled)).first->second;
}
