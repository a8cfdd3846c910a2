// Macro variables in NC lines: "#100=5" assigns, "#100" reads, "#9100"
// reads indirectly (variable 100 names the variable meant).

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "control/kernel/parse/bracket_cache.h"
#include "control/kernel/parse/code_table.h"
#include "control/kernel/parse/expression.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr std::size_t kAssignedExpressionMax = 127;

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// A reference at `pos` (on the '#'): the variable meant, or 1060.
int32_t read_reference(const ParseContext* ctx, std::string_view s, std::size_t& pos, int& number) {
    ++pos;
    const bool indirect = pos < s.size() && s[pos] == '9';
    if (indirect) ++pos;
    long n = read_macro_digits(s, pos);
    if (!macro_number_valid(n)) return IERR_MACRO_RANGE;
    if (indirect) {
        const std::string* text = parse_find_variable(ctx, static_cast<int>(n));
        n = text ? std::strtol(text->c_str(), nullptr, 10) : 0;
        if (!macro_number_valid(n)) return IERR_MACRO_RANGE;
    }
    number = static_cast<int>(n);
    return 0;
}

// Appends the variable's text; an unset variable reads as "0".
void append_variable_text(const ParseContext* ctx, int number, std::string& out) {
    const std::string* text = parse_find_variable(ctx, number);
    if (text) {
        out += *text;
    } else {
        out += '0';
    }
}

// The extent of a decimal number: sign, digits, point, exponent.
std::size_t decimal_extent(std::string_view s, std::size_t pos) {
    std::size_t p = pos;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    bool digits = false;
    while (p < s.size() && is_decimal_digit(s[p])) ++p, digits = true;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && is_decimal_digit(s[p])) ++p, digits = true;
    }
    if (!digits) return pos;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        std::size_t e = p + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < s.size() && is_decimal_digit(s[e])) {
            while (e < s.size() && is_decimal_digit(s[e])) ++e;
            p = e;
        }
    }
    return p;
}

void skip_blanks(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

// The value of an assignment at `pos`; an empty text deletes the variable.
int32_t read_assigned_value(ParseContext* ctx, std::string_view s, std::size_t& pos, std::string& value) {
    skip_blanks(s, pos);
    if (pos >= s.size()) return 0;
    if (s[pos] == '#') {
        int source = 0;
        if (int32_t e = read_reference(ctx, s, pos, source)) return e;
        const std::string* text = parse_find_variable(ctx, source);
        value = text ? *text : std::string();
        return 0;
    }
    if (s[pos] == '[') {
        const std::size_t close = s.find(']', pos + 1);
        if (close == std::string_view::npos || close - pos - 1 > kAssignedExpressionMax) return IERR_INVALID_SYNTAX;
        double number = 0;
        if (int32_t e = evaluate_bracket(ctx, s.substr(pos + 1, close - pos - 1), number)) return e;
        // The "%.9g" text, written by the conversion that the standard defines
        // as that printf form, without printf's formatting machinery.
        char text[64];
        const std::to_chars_result written =
            std::to_chars(text, text + sizeof text, number, std::chars_format::general, 9);
        value.assign(text, written.ptr);
        pos = close + 1;
        return 0;
    }
    const std::size_t end = decimal_extent(s, pos);
    value = std::string(s.substr(pos, end - pos));
    pos = end;
    return 0;
}

// The first comment character of s in [from, to), else `to`: one search for
// each of the table's comment characters (one or two), not one per
// character of the line.
std::size_t first_comment(const CodeTable* machine, std::string_view s, std::size_t from, std::size_t to) {
    if (!machine) return to;
    std::size_t first = to;
    for (const char c : machine->comment) {
        if (c == '\0') continue;
        const std::size_t at = s.substr(0, first).find(c, from);
        if (at != std::string_view::npos) first = at;
    }
    return first;
}

}  // namespace

long read_macro_digits(std::string_view s, std::size_t& pos) {
    long n = -1;
    while (pos < s.size() && is_decimal_digit(s[pos])) {
        n = (n < 0 ? 0 : n) * 10 + (s[pos++] - '0');
        if (n > 1000000) n = 1000000;
    }
    return n;
}

int32_t substitute_expression(ParseContext* ctx, std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (c == 'V' || c == 'v') {
            ++pos;
            const long n = read_macro_digits(text, pos);
            if (n < 1 || n > kVValueCount) return IERR_INVALID_SYNTAX;
            char value[64];
            std::snprintf(value, sizeof value, "%.6lf", ctx->vValues[n - 1]);
            out += value;
        } else if (c == '#') {
            int number = 0;
            if (int32_t e = read_reference(ctx, text, pos, number)) return e;
            append_variable_text(ctx, number, out);
        } else {
            out += c;
            ++pos;
        }
    }
    return 0;
}

namespace {

// The text of each slot as the substitution would write it; false when an
// indirect reference names no valid variable (the substitution reports it).
bool slot_texts(ParseContext* ctx, const CompiledBracket& compiled, std::vector<std::string_view>& texts) {
    ctx->slotTexts.resize(compiled.slots.size());
    texts.clear();
    for (std::size_t k = 0; k < compiled.slots.size(); ++k) {
        const BracketSlot& slot = compiled.slots[k];
        if (slot.kind == BracketSlot::V_VALUE) {
            char value[64];
            std::snprintf(value, sizeof value, "%.6lf", ctx->vValues[slot.number - 1]);
            ctx->slotTexts[k] = value;
            texts.emplace_back(ctx->slotTexts[k]);
            continue;
        }
        int number = slot.number;
        if (slot.kind == BracketSlot::INDIRECT) {
            const std::string* named = parse_find_variable(ctx, number);
            const long n = named ? std::strtol(named->c_str(), nullptr, 10) : 0;
            if (!macro_number_valid(n)) return false;
            number = static_cast<int>(n);
        }
        const std::string* text = parse_find_variable(ctx, number);
        texts.emplace_back(text ? std::string_view(*text) : std::string_view("0"));
    }
    return true;
}

// The compiled bracket worked out with the variables as they are now; false
// when only the substituted text can tell.
bool evaluate_compiled_bracket(ParseContext* ctx, std::string_view text, double& value, int& error) {
    const CompiledBracket& compiled = ctx->brackets.Get(text);
    if (!compiled.expression.usable) return false;
    thread_local std::vector<std::string_view> texts;
    if (!slot_texts(ctx, compiled, texts)) return false;
    return evaluate_compiled(compiled.expression, texts.data(), value, error);
}

}  // namespace

int32_t evaluate_bracket(ParseContext* ctx, std::string_view text, double& value) {
    int error = 0;
    // A bracket without references (mostly one whose references the line's
    // substitution has already written out) is its own substituted text.
    if (!bracket_has_reference(text)) {
        value = evaluate_expression(text, error);
        return error ? IERR_INVALID_SYNTAX : 0;
    }
    if (evaluate_compiled_bracket(ctx, text, value, error)) return error ? IERR_INVALID_SYNTAX : 0;
    std::string& expression = ctx->bracketText;
    if (int32_t e = substitute_expression(ctx, text, expression)) return e;
    value = evaluate_expression(expression, error);
    return error ? IERR_INVALID_SYNTAX : 0;
}

int32_t parse_macros(const CodeTable* machine, ParseContext* ctx, const std::string& in, std::string& out,
                     int& errorColumn) {
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hash = in.find('#', pos);
        if (hash == std::string::npos) {  // nothing left to substitute: no comment search
            out.append(in, pos, std::string::npos);
            return 0;
        }
        if (first_comment(machine, in, pos, hash) < hash) {
            out.append(in, pos, std::string::npos);
            return 0;
        }
        out.append(in, pos, hash - pos);
        pos = hash;
        errorColumn = static_cast<int>(hash) + 1;
        int number = 0;
        if (int32_t e = read_reference(ctx, in, pos, number)) return e;
        std::size_t after = pos;
        skip_blanks(in, after);
        if (after < in.size() && in[after] == '=') {
            ++after;
            std::string value;
            if (int32_t e = read_assigned_value(ctx, in, after, value)) return e;
            parse_set_variable(ctx, number, value);
            pos = after;
        } else {
            append_variable_text(ctx, number, out);
        }
    }
}
