// The checker's own evaluator: it reports why an expression is wrong (the
// interpreter's evaluator just yields 0), with "*" and "/" before "+" and "-"
// and a unary minus only at the start.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

constexpr double kPlaceholder = 32;  // ODD and MOD are tested, not computed
// Sines, cosines and tangents take degrees here, so angles are multiplied by this before the
// library call and arc results divided by it after. SIN[30] gives 0.5 and ATAN[1] gives 45.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The running level must not drop below zero, so "][" is refused although it has one bracket of
// each kind.
bool balanced(const std::string& text) {
    int level = 0;
    for (const char c : text) {
        level += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (level < 0) return false;
    }
    return level == 0;
}

// Tolerates the rounding left by a division or a decimal fraction. A NaN fails the comparison and
// counts as not whole.
bool whole(double v) { return std::fabs(v - std::round(v)) <= 1e-8; }

class Evaluator {
public:
    // Keeps its own copy of the text with the position at 0, so an object serves one run; a second
    // run would find the text used up and return 262.
    explicit Evaluator(std::string text) : text_(std::move(text)) {}

    // The whole text is read before its shape is judged, and its shape before
    // anything is computed, so a bad character or function further on is
    // reported in preference to a misplaced operator or a zero divisor.
    int run(double& out) {
        if (!balanced(text_)) return 253;
        std::vector<Token> tokens;
        if (int code = tokenise(tokens)) return code;
        // Empty text yields no tokens and is refused here, which is how "" and "[]" come to give
        // 262.
        if (!well_formed(tokens)) return 262;
        double sum = 0;
        if (int code = compute(tokens, sum)) return code;
        // Only a large positive value is refused; a non-finite one is no value at all.
        if (!std::isfinite(sum) || sum > 1e19) return kCheckTooLong;
        // The caller's value is written only once every test has passed; on an error code it keeps
        // what it had.
        out = sum;
        return 0;
    }

private:
    struct Token {
        char op;  // '\0' for an operand
        double value;
    };

    static bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

    // Nested brackets and functions are evaluated while the tokens are read, so their codes come
    // before the outer shape is judged: "1++[2/0]" gives 263, not 262.
    int tokenise(std::vector<Token>& tokens) {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (is_operator(c)) {
                tokens.push_back({c, 0});
                ++pos_;
                continue;
            }
            double value = 0;
            if (int code = operand(value)) return code;
            tokens.push_back({'\0', value});
        }
        return 0;
    }

    // Operand, operator, operand, ... with a "-" allowed before the first operand.
    static bool well_formed(const std::vector<Token>& tokens) {
        // A lone "-" leaves i at 1 with one token and fails the size test below. A sign anywhere
        // else, as in "2*-3", breaks the alternation.
        size_t i = !tokens.empty() && tokens[0].op == '-' ? 1 : 0;
        if (i >= tokens.size()) return false;
        for (bool want_operand = true; i < tokens.size(); ++i, want_operand = !want_operand)
            if ((tokens[i].op == '\0') != want_operand) return false;
        // The alternation alone would accept "2+", since each token is in its turn; the last one
        // must also be an operand.
        return tokens.back().op == '\0';
    }

    // "*" and "/" bind to the term before them; each term keeps the sign of
    // the "+" or "-" that opened it.
    static int compute(const std::vector<Token>& tokens, double& sum) {
        struct Term {
            double sign, value;
        };
        std::vector<Term> terms;
        size_t i = 0;
        double sign = 1;
        if (tokens[0].op == '-') {
            sign = -1;
            i = 1;
        }
        terms.push_back({sign, tokens[i].value});
        for (i += 1; i + 1 < tokens.size(); i += 2) {
            const char op = tokens[i].op;
            const double next = tokens[i + 1].value;
            if (op == '*') {
                terms.back().value *= next;
            } else if (op == '/') {
                // Only an exact zero is refused here. A quotient that overflows through a tiny
                // divisor is caught by the finite test in run.
                if (next == 0) return 263;
                terms.back().value /= next;
            } else {
                terms.push_back({op == '-' ? -1.0 : 1.0, next});
            }
        }
        sum = 0;
        for (const Term& t : terms) sum += t.sign * t.value;
        return 0;
    }

    // Yields '\0' past the end, so the callers can look ahead without a bounds test of their own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // The first character alone picks the kind of operand. A stray comma or a leading point, as in
    // ".5", ends in 264.
    int operand(double& value) {
        const char c = peek();
        if (is_digit(c) || c == '#') return number(value);
        if (c == '[') return bracket(value);
        if (is_letter(c)) return function(value);
        return 264;
    }

    // The bracketed part at the position, evaluated on its own.
    int bracket(double& value) {
        const size_t close = ClosingBracket(text_, pos_);
        if (close == std::string::npos) return 253;
        const std::string inner = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return Evaluator(inner).run(value);
    }

    int number(double& value) {
        if (peek() == '#') {
            ++pos_;
            double index = 0;
            // A computed index may itself read variables: "#[#1+2]" evaluates "#1+2" first and
            // then reads the variable of that number. "##1" is not accepted here, because digits
            // finds no digit after the first "#" and returns 260.
            if (peek() == '[') {
                if (int code = bracket(index)) return code;
            } else if (int code = digits(index)) {
                return code;
            }
            // Without a read callback the variable counts as 0 and the check goes on.
            value = 0;
            if (const auto& read = interp().readMacroVariable) read(to_int(index), value);
            return 0;
        }
        return digits(value);
    }

    // At least one digit must come before the point, while none need follow it: "5." reads as 5.
    // In "1.2.3" the number ends after "1.2" and the second point then fails as an operand.
    int digits(double& value) {
        const size_t start = pos_;
        while (is_digit(peek())) ++pos_;
        if (pos_ == start) return 260;
        if (peek() == '.') {
            ++pos_;
            while (is_digit(peek())) ++pos_;
        }
        value = std::strtod(text_.substr(start, pos_ - start).c_str(), nullptr);
        return 0;
    }

    int function(double& value) {
        static const char* const names[] = {"ATAN", "ASIN", "ACOS", "ABS",   "SQRT", "SIN", "COS",
                                            "TAN",  "EXP",  "LN",   "ROUND", "INT",  "ODD", "MOD"};
        // No name in the table is the beginning of another, so the order of the entries does not
        // affect which one matches.
        for (const char* name : names) {
            const size_t n = std::strlen(name);
            if (text_.compare(pos_, n, name) != 0) continue;
            pos_ += n;
            if (peek() != '[') return 252;
            // MOD is taken apart from its raw text, because the comma between its arguments is no
            // operand or operator and bracket would refuse it.
            if (std::strcmp(name, "MOD") == 0) return modulo(value);
            double arg = 0;
            if (int code = bracket(arg)) return code;
            return apply(name, arg, value);
        }
        // The string holds the first letters of the function names: a letter that could begin one
        // gives 258, any other letter 264.
        return std::strchr("ASCTERILOM", peek()) ? 258 : 264;
    }

    // Receives an argument already evaluated and checks the domain before the library call, so
    // that no NaN arises from a root, logarithm or arc function.
    static int apply(const std::string& name, double a, double& value) {
        if (name == "ABS")
            value = std::fabs(a);
        else if (name == "ATAN")
            value = std::atan(a) / kDegree;
        else if (name == "ASIN" || name == "ACOS") {
            if (a > 1 || a < -1) return 261;
            value = (name == "ASIN" ? std::asin(a) : std::acos(a)) / kDegree;
        } else if (name == "SIN")
            value = std::sin(a * kDegree);
        else if (name == "COS")
            value = std::cos(a * kDegree);
        else if (name == "TAN" || name == "EXP") {
            value = name == "TAN" ? std::tan(a * kDegree) : std::exp(a);
            // Written as a negated comparison so that a NaN is refused too. EXP[13] is about
            // 442413 and passes; EXP[14] is about 1202604 and gives 261, as does TAN[90].
            if (!(std::fabs(value) <= 999999.9999)) return 261;
        } else if (name == "SQRT") {
            if (a < 0) return 259;
            value = std::sqrt(a);
        } else if (name == "LN") {
            if (a <= 0) return 261;
            value = std::log(a);
        } else if (name == "ROUND")
            value = std::round(a);
        else if (name == "INT")
            value = std::trunc(a);
        else {  // ODD
            if (!whole(a)) return 271;
            value = kPlaceholder;
        }
        return 0;
    }

    // Both arguments are evaluated and checked, but no remainder is worked out.
    int modulo(double& value) {
        const size_t close = ClosingBracket(text_, pos_);
        if (close == std::string::npos) return 253;
        const std::string inner = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        int level = 0;
        size_t comma = std::string::npos;
        int commas = 0;
        for (size_t i = 0; i < inner.size(); ++i) {
            // Only a comma outside nested brackets separates the arguments, so "MOD[MOD[7,3],2]"
            // is split before the 2.
            level += inner[i] == '[' ? 1 : inner[i] == ']' ? -1 : 0;
            if (inner[i] == ',' && level == 0) {
                ++commas;
                comma = i;
            }
        }
        if (commas == 0) return 267;
        if (commas > 1) return 268;
        double a = 0, b = 0;
        if (int code = Evaluator(inner.substr(0, comma)).run(a)) return code;
        if (int code = Evaluator(inner.substr(comma + 1)).run(b)) return code;
        // The sign is tested before wholeness, and zero last: -1.5 gives 272, 1.5 gives 271, and a
        // divisor of 0 gives 269.
        if (a <= -0.00001 || b <= -0.00001) return 272;
        if (!whole(a) || !whole(b)) return 271;
        if (std::fabs(b) <= 1e-8) return 269;
        value = kPlaceholder;
        return 0;
    }

    std::string text_;
    size_t pos_ = 0;
};

}  // namespace

// The character at `open` must be a "[", otherwise the level is 0 at once and `open` itself comes
// back. In "[1+[2]]" index 0 gives 6 and index 3 gives 5.
size_t ClosingBracket(const std::string& text, size_t open) {
    int level = 0;
    for (size_t i = open; i < text.size(); ++i) {
        level += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
        if (level == 0) return i;
    }
    return std::string::npos;
}

int CheckEvaluateExpression(double* out, const char* text) {
    std::string compact;
    // Spaces are dropped before the length is counted, so only the characters kept use up the 256.
    for (const char* c = text; *c && compact.size() < 256; ++c)
        if (*c != ' ') compact += *c;
    double value = 0;
    if (const int code = Evaluator(compact).run(value)) return code;
    *out = value;
    return 0;
}

}  // namespace nolvex::turning
