/*
 * Evaluates macro expressions by recursion over a flat list of slots. Tokenizing turns the text
 * into operators and finished values, where brackets, functions and computed variable numbers call
 * the evaluator again on their inner text. One pass then folds products and quotients in place,
 * and a last one adds up what remains. A failure in any stage makes that expression 0, and an
 * enclosing expression goes on with this 0. Variables come from the values assigned while reading
 * ahead first, then from the host.
 */
#include "Lib/Nolvex/turning/macro_expressions.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/char_classes.h"

namespace nolvex::turning {

namespace {

// Limits both the slots and the characters at which a new token may start; an operand that starts
// before the limit is still read to its end.
constexpr size_t kMaxSlots = 256;
constexpr double kDegree = std::numbers::pi / 180.0;

struct Slot {
    char op = 0;  // 0: a value
    double value = 0;
};

// Index of the "]" that closes the "[" at `open`, or npos.
size_t matching_bracket(std::string_view text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The sign is dropped as well: -2.6 gives 3.
double truncate_half_up(double x) { return std::trunc(std::fabs(x) + 0.5); }

// Splits at the first comma outside brackets, so a comma belonging to a nested MOD stays with its
// argument. Both sides are rounded to whole numbers first: "7.6,3" becomes 8 and 3 and gives 2.
std::optional<double> apply_mod(std::string_view argument) {
    int depth = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '[')
            ++depth;
        else if (argument[i] == ']')
            --depth;
        else if (argument[i] == ',' && depth == 0) {
            const double a = truncate_half_up(EvaluateMacroExpression(argument.substr(0, i)));
            const double b = truncate_half_up(EvaluateMacroExpression(argument.substr(i + 1)));
            if (b == 0) return std::nullopt;
            return std::fmod(a, b);
        }
    }
    return std::nullopt;
}

std::optional<double> apply_function(std::string_view name, std::string_view argument) {
    // Handled before the argument is evaluated as one expression, because a comma is no operand
    // and would turn the whole argument into 0.
    if (name == "MOD") return apply_mod(argument);
    const double x = EvaluateMacroExpression(argument);
    if (name == "ABS") return std::fabs(x);
    if (name == "SIN") return std::sin(x * kDegree);
    if (name == "COS") return std::cos(x * kDegree);
    if (name == "TAN") return std::tan(x * kDegree);
    if (name == "ATAN") return std::atan(x) / kDegree;
    // Outside -1 to 1 the arc functions give NaN, which tokenize rejects.
    if (name == "ASIN") return std::asin(x) / kDegree;
    if (name == "ACOS") return std::acos(x) / kDegree;
    if (name == "EXP") return std::exp(x);
    if (name == "SQRT") return x < 0 ? std::nullopt : std::optional<double>(std::sqrt(x));
    if (name == "INT") return std::trunc(x);
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, while INT simply cuts -2.7 to -2.
    if (name == "ROUND") return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (name == "ODD") return std::fmod(truncate_half_up(x), 2.0) == 1.0 ? 1.0 : 0.0;
    return std::nullopt;
}

// Reads one operand token at `i`; nullopt makes the whole expression 0.
std::optional<double> read_operand(std::string_view text, size_t& i) {
    const char c = text[i];
    if (c == '#' && i + 1 < text.size() && text[i + 1] == '[') {
        const size_t close = matching_bracket(text, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const int n = to_int(EvaluateMacroExpression(text.substr(i + 2, close - i - 2)));
        i = close + 1;
        double value = 0;
        // A computed number that cannot be read counts as 0, unlike the plain #n form, which falls
        // back to the number itself.
        return ReadVariable(n, value) ? value : 0.0;
    }
    if (is_digit(c) || c == '#' || c == '.') return ReadNumberOrVariable(text, i);
    if (c == '[') {
        const size_t close = matching_bracket(text, i);
        if (close == std::string_view::npos) return std::nullopt;
        const double value = EvaluateMacroExpression(text.substr(i + 1, close - i - 1));
        i = close + 1;
        return value;
    }
    if (is_letter(c)) {
        size_t end = i;
        while (end < text.size() && is_letter(text[end])) ++end;
        const std::string_view name = text.substr(i, end - i);
        const size_t open = text.find('[', end);
        if (open == std::string_view::npos) return std::nullopt;
        const size_t close = matching_bracket(text, open);
        if (close == std::string_view::npos) return std::nullopt;
        // The cursor moves past the closing bracket before the function runs, so the next token
        // starts behind the call whatever its result.
        i = close + 1;
        return apply_function(name, text.substr(open + 1, close - open - 1));
    }
    return std::nullopt;
}

std::optional<std::vector<Slot>> tokenize(std::string_view text) {
    std::vector<Slot> slots;
    size_t i = 0;
    const size_t end = std::min(text.size(), kMaxSlots);
    while (i < end && text[i] != ';') {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (slots.size() == kMaxSlots) break;
        // Signs always become operator slots and never part of a number; a leading minus is
        // settled in sum.
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            slots.push_back({c, 0});
            ++i;
            continue;
        }
        const std::optional<double> value = read_operand(text, i);
        // Stops infinities and NaN here, before they can spread through the folding.
        if (!value || !std::isfinite(*value)) return std::nullopt;
        slots.push_back({0, *value});
    }
    return slots;
}

// Works left to right without removing slots. The result goes into the right operand, the left one
// becomes 0, and the operator turns into the sign that stood before the left operand. For 10-2*3
// the slots become 10 - 0 - 6, which sums to 4. In 10-2*3*4 the second product finds 6 on its left
// and the minus already passed on, giving 10 - 0 - 0 - 24 = -14.
bool fold_products(std::vector<Slot>& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].op != '*' && s[i].op != '/') continue;
        const double left = i > 0 ? s[i - 1].value : 0;
        const double right = i + 1 < s.size() ? s[i + 1].value : 0;
        if (s[i].op == '/' && right == 0) return false;
        if (i + 1 < s.size()) s[i + 1].value = s[i].op == '*' ? left * right : left / right;
        if (i > 0) s[i - 1].value = 0;
        s[i].op = i >= 2 && s[i - 2].op == '-' ? '-' : '+';
    }
    return true;
}

double sum(const std::vector<Slot>& s) {
    if (s.empty()) return 0;
    double total = 0;
    size_t i = 0;
    // With a leading sign the total starts at 0, so -5+2 runs as 0-5+2 and gives -3.
    if (s[0].op == 0) {
        total = s[0].value;
        i = 1;
    }
    for (; i < s.size(); ++i) {
        const double next = i + 1 < s.size() ? s[i + 1].value : 0;
        if (s[i].op == '+')
            total += next;
        else if (s[i].op == '-')
            total -= next;
    }
    return total;
}

}  // namespace

bool ReadingAhead() {
    const CornerRequests& c = interp().corner;
    return c.cornerLookAhead || c.lookAheadDecoding;
}

bool ReadVariable(int n, double& value) {
    const Interpreter& in = interp();
    // Checked before the host, so a block read ahead sees what an earlier one assigned although
    // the host has not received it yet.
    if (const auto ahead = in.macro.aheadValues.find(n); ahead != in.macro.aheadValues.end()) {
        value = ahead->second;
        return true;
    }
    value = 0;
    return in.readMacroVariable && in.readMacroVariable(n, value) == 0;
}

void WriteVariable(int n, double value) {
    Interpreter& in = interp();
    if (ReadingAhead())
        in.macro.aheadValues[n] = value;
    else if (in.writeMacroVariable)
        in.writeMacroVariable(n, value);
}

double ReadNumberOrVariable(std::string_view text, size_t& cursor) {
    // Skips anything that cannot start a number, so the cursor may still stand on the letter of a
    // word: from the X of "X12.5" this reads 12.5.
    while (cursor < text.size() && text[cursor] != '-' && text[cursor] != '#' && !is_digit(text[cursor]) &&
           text[cursor] != '.')
        ++cursor;
    bool variable = false, negative = false;
    if (cursor < text.size() && text[cursor] == '#') {
        variable = true;
        ++cursor;
    }
    if (cursor < text.size() && text[cursor] == '-') {
        negative = true;
        ++cursor;
    }
    while (cursor < text.size() && text[cursor] == ' ') ++cursor;
    double value = 0;
    while (cursor < text.size() && is_digit(text[cursor])) value = value * 10 + (text[cursor++] - '0');
    if (cursor < text.size() && text[cursor] == '.') {
        ++cursor;
        double place = 0.1;
        // The place value shrinks after each digit: for .25 it adds 2 * 0.1, then 5 * 0.01.
        for (; cursor < text.size() && is_digit(text[cursor]); place /= 10) value += (text[cursor++] - '0') * place;
    }
    if (negative) value = -value;
    if (variable) {
        double read = 0;
        if (ReadVariable(to_int(value), read)) return read;
    }
    return value;
}

double EvaluateMacroExpression(std::string_view text) {
    int balance = 0;
    for (const char c : text) balance += c == '[' ? 1 : c == ']' ? -1 : 0;
    // A zero balance does not prove the right order, but "][" still ends as 0 because a "]" cannot
    // start an operand.
    if (balance != 0) return 0;
    std::optional<std::vector<Slot>> slots = tokenize(text);
    if (!slots || !fold_products(*slots)) return 0;
    const double value = sum(*slots);
    // Finite operands can still overflow while being multiplied or added, hence a second check.
    return std::isfinite(value) ? value : 0;
}

}  // namespace nolvex::turning
