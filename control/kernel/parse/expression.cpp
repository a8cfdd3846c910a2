#include "control/kernel/parse/expression.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "control/kernel/core/decimal_text.h"
#include "control/kernel/core/geometry.h"

namespace {

// Each function becomes an operator between a dummy 0 and its argument. The
// inverse functions come first so that "COS" cannot match inside "ACOS".
struct FunctionName {
    std::string_view name;
    char code;
};
constexpr std::array<FunctionName, 9> kFunctions{{
    {"ACOS", 'b'},
    {"ASIN", 'f'},
    {"ATAN", 'g'},
    {"COS", 'c'},
    {"SIN", 's'},
    {"TAN", 't'},
    {"SQRT", 'h'},
    {"RAD", 'i'},
    {"DEG", 'j'},
}};

// Precedence groups, strongest first.
constexpr std::array<std::string_view, 4> kGroups{"bfgcsthij", "^", "*/%", "-+"};
constexpr std::string_view kOperatorChars = "bfgcsthij^*/%-+";
constexpr std::string_view kPermitted = " 0123456789E)bfgcsthij^*/%-++-.(";

using Operator = ExpressionOperator;
using Tokens = ExpressionTokens;

struct OperandSpan {
    std::size_t begin, end;
};

// The sets asked of every character of an expression, as tables.
struct CharSet {
    bool has[256] = {};
    constexpr explicit CharSet(std::string_view set) {
        for (char c : set) has[static_cast<unsigned char>(c)] = true;
    }
    bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};
constexpr CharSet kPermittedSet(kPermitted);
constexpr CharSet kOperatorSet(kOperatorChars);
constexpr CharSet kNumberStartSet("+-.");
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text in capitals with each function name turned into its operator,
// written into `buffer`.
void prepare(std::string_view text, std::string& buffer) {
    buffer.assign(text);
    // Only ASCII letters matter: any other character is refused below,
    // whatever case it has.
    bool letters = false;
    for (char& c : buffer) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        letters = letters || (c >= 'A' && c <= 'Z');
    }
    if (!letters) return;  // no function name to find
    for (const FunctionName& f : kFunctions) {
        for (std::size_t at = buffer.find(f.name); at != std::string::npos;
             at = buffer.find(f.name, at + f.name.size())) {
            buffer.replace(at, f.name.size(), f.name.size(), ' ');
            buffer[at] = '0';
            buffer[at + 1] = f.code;
        }
    }
}

// The evaluator's working storage, kept per thread so that an expression
// allocates nothing once the first few have been read.
struct Scratch {
    std::string text;
    Tokens tokens;
};

Scratch& scratch() {
    thread_local Scratch s;
    s.tokens.operands.clear();
    s.tokens.operators.clear();
    s.tokens.maxDepth = 0;
    return s;
}

// Reads a literal at `pos`; a lone "." reads as 0 so that the scan moves on.
double read_number(std::string_view s, std::size_t& pos) {
    bool negative = false;
    std::size_t p = pos;
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
    double value = 0.0;
    // Digits with at most one point and no exponent after them: the same
    // number the general conversion reads, found without it.
    std::size_t plain = p;
    for (bool point = false; plain < s.size() && (is_digit(s[plain]) || (s[plain] == '.' && !point)); ++plain)
        point = point || s[plain] == '.';
    const bool exponent = plain < s.size() && (s[plain] == 'E' || s[plain] == 'e');
    if (!exponent && read_plain_decimal(s.substr(p, plain - p), value)) {
        pos = plain;
        return negative ? -value : value;
    }
    const auto [end, ec] = std::from_chars(s.data() + p, s.data() + s.size(), value);
    if (ec == std::errc::invalid_argument) {
        pos = p + 1;
        return 0.0;
    }
    if (ec == std::errc::result_out_of_range) value = HUGE_VAL;  // refused as not finite later
    pos = static_cast<std::size_t>(end - s.data());
    return negative ? -value : value;
}

// `spans`, when given, receives per operand where its number began and
// ended in the text (begin == end for the +1 or -1 of a sign).
int tokenize(const std::string& s, Tokens& t, std::vector<OperandSpan>* spans = nullptr) {
    int depth = 0;
    std::size_t pos = 0;
    for (;;) {
        // An operand.
        while (pos < s.size() && !is_digit(s[pos]) && !kNumberStartSet(s[pos])) {
            if (s[pos] == '(') t.maxDepth = std::max(t.maxDepth, ++depth);
            ++pos;
        }
        if (pos >= s.size()) return EXPR_MISSING_NUMBERS;
        const bool sign = s[pos] == '+' || s[pos] == '-';
        if (sign && (pos + 1 >= s.size() || !is_digit(s[pos + 1]))) {
            // A sign before a parenthesis or a function: times +1 or -1.
            t.operands.push_back(s[pos] == '-' ? -1.0 : 1.0);
            if (spans) spans->push_back({pos, pos});
            t.operators.push_back({'*', depth});
            ++pos;
            if (static_cast<int>(t.operators.size()) > kExpressionMaxOperators) return EXPR_INVALID_OPERATOR;
            continue;
        }
        const std::size_t begin = pos;
        t.operands.push_back(read_number(s, pos));
        if (spans) spans->push_back({begin, pos});
        // The operator after it.
        while (pos < s.size() && !kOperatorSet(s[pos])) {
            if (s[pos] == ')' && --depth < 0) return EXPR_TOO_MANY_PARENTHESES;
            ++pos;
        }
        if (pos >= s.size()) return EXPR_OK;
        t.operators.push_back({s[pos++], depth});
        if (static_cast<int>(t.operators.size()) > kExpressionMaxOperators) return EXPR_INVALID_OPERATOR;
    }
}

int apply(char op, double left, double right, double& result) {
    switch (op) {
    case '+': result = left + right; break;
    case '-': result = left - right; break;
    case '*': result = left * right; break;
    case '/':
        if (right == 0.0) return EXPR_DIVIDE_BY_ZERO;
        result = left / right;
        break;
    case '%':
        if (right == 0.0) return EXPR_DIVIDE_BY_ZERO;
        result = std::fmod(left, right);
        break;
    case '^': result = std::pow(left, right); break;
    case 'b': result = std::acos(right); break;
    case 'f': result = std::asin(right); break;
    case 'g': result = std::atan(right); break;
    case 'c': result = std::cos(right); break;
    case 's': result = std::sin(right); break;
    case 't': result = std::tan(right); break;
    case 'h': result = std::sqrt(right); break;
    case 'i': result = right * kRadiansPerDegree; break;
    case 'j': result = right / kRadiansPerDegree; break;
    default: return EXPR_INVALID_OPERATOR;
    }
    return EXPR_OK;
}

// The precedence group of each operator character (-1: none), so that a
// pass over the operators asks one table instead of searching its group.
struct GroupTable {
    int8_t of[256] = {};
    constexpr GroupTable() {
        for (int8_t& g : of) g = -1;
        for (std::size_t g = 0; g < kGroups.size(); ++g)
            for (char c : kGroups[g]) of[static_cast<unsigned char>(c)] = static_cast<int8_t>(g);
    }
    int operator()(char c) const { return of[static_cast<unsigned char>(c)]; }
};
constexpr GroupTable kGroupOf;

int reduce(Tokens& t) {
    for (int depth = t.maxDepth; depth >= 0; --depth) {
        for (int group = 0; group < static_cast<int>(kGroups.size()); ++group) {
            std::size_t k = 0;
            while (k < t.operators.size()) {
                const Operator o = t.operators[k];
                if (o.depth != depth || kGroupOf(o.op) != group) {
                    ++k;
                    continue;
                }
                double result = 0.0;
                if (int e = apply(o.op, t.operands[k], t.operands[k + 1], result)) return e;
                t.operands[k] = result;
                t.operands.erase(t.operands.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                t.operators.erase(t.operators.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    return EXPR_OK;
}

double evaluate(std::string_view text, int& error) {
    if (text.empty()) return 0.0;
    if (text.size() > kExpressionMaxLength) {
        error = EXPR_INVALID_CHARACTER;
        return 0.0;
    }
    bool digits_only = true;
    for (char c : text) digits_only = digits_only && is_digit(c);
    if (digits_only) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    Scratch& work = scratch();
    const std::string& buffer = work.text;
    prepare(text, work.text);
    for (char c : buffer) {
        if (!kPermittedSet(c)) {
            error = EXPR_INVALID_CHARACTER;
            return 0.0;
        }
    }
    Tokens& tokens = work.tokens;
    if ((error = tokenize(buffer, tokens)) != EXPR_OK) return 0.0;
    if ((error = reduce(tokens)) != EXPR_OK) return 0.0;
    const double value = tokens.operands.front();
    // A result without a value (sqrt of a negative number, an overflow) must
    // never reach a coordinate.
    if (!std::isfinite(value)) error = EXPR_INVALID_OPERATOR;
    return value;
}

bool is_number_start(std::string_view text) {
    if (text.empty()) return false;
    if (text[0] == '+' || text[0] == '-') return text.size() > 1 && is_digit(text[1]);
    return is_digit(text[0]) || text[0] == '.';
}

// A character that would carry a number on past its slot.
bool extends_number(char c) { return is_digit(c) || c == '.' || c == 'E' || c == 'e'; }

// Each slot must be read as one whole number of its own: a sign before it, a
// digit or a point after it, or a neighbouring slot would join its text to
// the text around it.
bool slots_stand_alone(const std::string& buffer, const std::vector<std::size_t>& slots,
                       const std::vector<OperandSpan>& spans, std::vector<int>& operandOf) {
    operandOf.clear();
    std::size_t next = 0;
    for (std::size_t slot : slots) {
        while (next < spans.size() && spans[next].begin < slot) ++next;
        if (next >= spans.size() || spans[next].begin != slot || spans[next].end != slot + 1) return false;
        if (slot + 1 < buffer.size() && extends_number(buffer[slot + 1])) return false;
        operandOf.push_back(static_cast<int>(next));
    }
    return true;
}

}  // namespace

CompiledExpression compile_expression(std::string_view text, const std::vector<std::size_t>& slots) {
    CompiledExpression c;
    c.fixedLength = text.size() - slots.size();
    if (slots.empty()) {
        c.usable = c.constant = true;
        c.value = evaluate_expression(text, c.error);
        return c;
    }
    if (text.size() > kExpressionMaxLength) return c;
    c.lone = text.size() == 1;
    std::string buffer;
    prepare(text, buffer);
    for (char ch : buffer)
        if (!kPermittedSet(ch)) return c;
    std::vector<OperandSpan> spans;
    if (tokenize(buffer, c.tokens, &spans) != EXPR_OK) return c;
    c.usable = slots_stand_alone(buffer, slots, spans, c.slotOperands);
    return c;
}

bool evaluate_compiled(const CompiledExpression& c, const std::string_view* slotTexts, double& value, int& error) {
    error = EXPR_OK;
    value = 0.0;
    if (!c.usable) return false;
    if (c.constant) {
        error = c.error;
        value = c.value;
        return true;
    }
    std::size_t length = c.fixedLength;
    for (std::size_t k = 0; k < c.slotOperands.size(); ++k) length += slotTexts[k].size();
    if (length > kExpressionMaxLength) return false;
    Scratch& work = scratch();
    Tokens& tokens = work.tokens;
    tokens.operands = c.tokens.operands;
    tokens.operators = c.tokens.operators;
    tokens.maxDepth = c.tokens.maxDepth;
    for (std::size_t k = 0; k < c.slotOperands.size(); ++k) {
        const std::string_view slot = slotTexts[k];
        if (!is_number_start(slot)) return false;
        std::size_t end = 0;
        const double number = read_number(slot, end);
        if (end != slot.size()) return false;
        tokens.operands[static_cast<std::size_t>(c.slotOperands[k])] = number;
    }
    if (c.lone) {
        // A text of digits alone is read as a plain number.
        bool digits = true;
        for (char ch : slotTexts[0]) digits = digits && is_digit(ch);
        if (digits) {
            std::from_chars(slotTexts[0].data(), slotTexts[0].data() + slotTexts[0].size(), value);
            return true;
        }
    }
    if ((error = reduce(tokens)) != EXPR_OK) return true;
    value = tokens.operands.front();
    if (!std::isfinite(value)) {
        error = EXPR_INVALID_OPERATOR;
        value = 0.0;
    }
    return true;
}

double evaluate_expression(std::string_view text, int& error) {
    error = EXPR_OK;
    const double value = evaluate(text, error);
    return error == EXPR_OK ? value : 0.0;
}

const char* expression_error_text(int error) {
    static constexpr const char* kTexts[] = {
        "Ok", "Missing Numbers", "Invalid Character", "Divide By Zero", "Invalid Operator", "Too Many Parentheses"};
    return error >= 0 && error <= 5 ? kTexts[error] : kTexts[EXPR_INVALID_OPERATOR];
}
