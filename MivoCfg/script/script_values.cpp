/*
 * Evaluates the script language's operators on Variant values and converts those values to
 * numbers, truth values and text. apply_unary and apply_binary pick a helper by operator; numeric
 * work turns operands into a Number, which keeps whole values apart from reals, and from_whole or
 * from_real turns the result back into a Variant. Null, objects, arrays and pointers are refused
 * on the way into a Number, while text_of lets Null through as empty text. Nothing is kept between
 * calls; failed conversions and range checks leave through raise_runtime.
 */
#include "MivoCfg/script/script_values.h"

#include <cmath>
#include <limits>

#include "MivoCfg/script/script_error.h"
#include "platform/com/unknown.h"

namespace mivocfg::script {
namespace {

using Type = Variant::Type;

// Only the member that whole selects carries the value; the other stays 0, so mixed operands must
// be read through as_real.
struct Number {
    bool whole = true;
    std::int64_t integer = 0;
    double real = 0;

    double as_real() const { return whole ? static_cast<double>(integer) : real; }
};

// Widens instead of failing: 2147483647 + 1 arrives here as 2147483648 and leaves as a real.
Variant from_whole(std::int64_t value) {
    if (value >= kLongMin && value <= kLongMax) return Variant(static_cast<std::int32_t>(value));
    return Variant(static_cast<double>(value));
}

// Infinity and NaN both stop here, so 1e308 * 10 raises "Overflow" and does not reach the script
// as a value.
Variant from_real(double value) {
    if (!std::isfinite(value)) raise_runtime("Overflow");
    return Variant(value);
}

bool is_text(const Variant& value) { return value.type() == Type::String; }

void refuse_null_and_objects(const Variant& value) {
    if (value.is_null()) raise_runtime("Invalid use of Null");
    if (value.type() == Type::Object || value.type() == Type::Array || value.type() == Type::Pointer)
        raise_runtime("Type mismatch");
}

// Text counts as a real even when it spells a whole number, so "5" + 3 is added in reals. The
// refusal has to come first, because the default case turns a failed conversion into 0.
Number number_of(const Variant& value) {
    refuse_null_and_objects(value);
    switch (value.type()) {
    case Type::Float:
    case Type::Double:
    case Type::String: {
        const auto real = value.as<double>();
        if (!real) raise_runtime("Type mismatch");
        return {false, 0, *real};
    }
    case Type::UInt64: {
        const auto whole = value.as<std::int64_t>();
        // Above the signed 64-bit range the value goes on as a real, which may lose its low
        // digits.
        if (!whole) return {false, 0, static_cast<double>(*value.get_if<std::uint64_t>())};
        return {true, *whole, 0};
    }
    default: return {true, value.as<std::int64_t>().value_or(0), 0};
    }
}

// Divide skips the whole-number branch, so 6 / 3 gives the real 2 and 7 / 2 gives 3.5.
Variant arithmetic(Op op, const Number& a, const Number& b) {
    if (a.whole && b.whole && op != Op::Divide) {
        switch (op) {
        case Op::Add: return from_whole(a.integer + b.integer);
        case Op::Subtract: return from_whole(a.integer - b.integer);
        default:
            // Both fit in 32 bits or come from 64-bit members: multiply in reals
            // when the product could leave 64 bits.
            if (std::fabs(static_cast<double>(a.integer) * static_cast<double>(b.integer)) < 9e18)
                return from_whole(a.integer * b.integer);
            return from_real(a.as_real() * b.as_real());
        }
    }
    switch (op) {
    case Op::Add: return from_real(a.as_real() + b.as_real());
    case Op::Subtract: return from_real(a.as_real() - b.as_real());
    case Op::Multiply: return from_real(a.as_real() * b.as_real());
    default:
        if (b.as_real() == 0) raise_runtime("Division by zero");
        return from_real(a.as_real() / b.as_real());
    }
}

// Operands are rounded before dividing: 7.5 Mod 2 becomes 8 Mod 2, which is 0, and a divisor of
// 0.4 counts as zero. Division truncates toward zero, so -7 gives -3 and remainder -1 with 2.
// Working in 64 bits lets -2147483648 divided by -1 come out as a real.
Variant whole_division(Op op, const Variant& left, const Variant& right) {
    const std::int64_t a = whole_of(left, kLongMin, kLongMax);
    const std::int64_t b = whole_of(right, kLongMin, kLongMax);
    if (b == 0) raise_runtime("Division by zero");
    return from_whole(op == Op::Mod ? a % b : a / b);
}

// Joins only when both sides are text, or one is text and the other Empty; a text beside a number
// must convert to a number or the addition fails.
Variant add(const Variant& left, const Variant& right) {
    if (is_text(left) && is_text(right)) return checked_text(text_of(left) + text_of(right));
    if (is_text(left) && right.is_empty()) return left;
    if (left.is_empty() && is_text(right)) return right;
    return arithmetic(Op::Add, number_of(left), number_of(right));
}

// -1, 0 or 1.
int compare(const Variant& left, const Variant& right) {
    refuse_null_and_objects(left);
    refuse_null_and_objects(right);
    // Empty takes the side of its partner: text beside text, otherwise a number. Two Empty values
    // are compared as numbers.
    const bool left_text = is_text(left) || (left.is_empty() && is_text(right));
    const bool right_text = is_text(right) || (right.is_empty() && is_text(left));
    if (left_text && right_text) {
        const int order = text_of(left).compare(text_of(right));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    if (left_text != right_text) return left_text ? 1 : -1;  // a number is less than any text
    const Number a = number_of(left);
    const Number b = number_of(right);
    if (a.whole && b.whole) return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    return a.as_real() < b.as_real() ? -1 : a.as_real() > b.as_real() ? 1 : 0;
}

Variant comparison(Op op, const Variant& left, const Variant& right) {
    const int order = compare(left, right);
    switch (op) {
    case Op::Equal: return Variant(order == 0);
    case Op::NotEqual: return Variant(order != 0);
    case Op::Less: return Variant(order < 0);
    case Op::Greater: return Variant(order > 0);
    case Op::LessEqual: return Variant(order <= 0);
    default: return Variant(order >= 0);
    }
}

std::int64_t bits_of(const Variant& value) { return whole_of(value, kLongMin, kLongMax); }

// Two booleans give a boolean; any other pair is rounded to 32-bit integers and combined by bits,
// so 5 And 3 is 1.
Variant logic(Op op, const Variant& left, const Variant& right) {
    const bool* a = left.get_if<bool>();
    const bool* b = right.get_if<bool>();
    if (a && b) return Variant(op == Op::And ? (*a && *b) : (*a || *b));
    const std::int64_t x = bits_of(left);
    const std::int64_t y = bits_of(right);
    return from_whole(op == Op::And ? (x & y) : (x | y));
}

}  // namespace

void raise_runtime(std::string description) { throw ScriptFailure(std::move(description), -1); }

bool is_object(const Variant& value) { return value.type() == Type::Object; }

std::int64_t whole_of(const Variant& value, std::int64_t low, std::int64_t high) {
    const Number number = number_of(value);
    if (number.whole) {
        if (number.integer < low || number.integer > high) raise_runtime("Overflow");
        return number.integer;
    }
    const double rounded = std::nearbyint(number.real);  // half to even
    // Written as a negated range test so that NaN fails as well, and placed before the cast, which
    // is undefined for a real outside the integer's range.
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) raise_runtime("Overflow");
    return static_cast<std::int64_t>(rounded);
}

double real_of(const Variant& value) { return number_of(value).as_real(); }

bool truth_of(const Variant& value) {
    refuse_null_and_objects(value);
    bool truth = false;
    if (platform::com::failed(value.to(truth))) raise_runtime("Type mismatch");
    return truth;
}

std::string text_of(const Variant& value) {
    if (value.is_null()) return {};
    std::string text;
    if (platform::com::failed(value.to(text))) raise_runtime("Type mismatch");
    return text;
}

Variant checked_text(std::string text) {
    if (text.size() > kMaxTextLength) raise_runtime("Out of string space");
    return Variant(std::move(text));
}

Variant apply_unary(Op op, const Variant& operand) {
    switch (op) {
    case Op::Group: return operand;
    case Op::Not:
        if (const bool* flag = operand.get_if<bool>()) return Variant(!*flag);
        // Flips every bit, so Not 5 is -6 and a nonzero number can stay true.
        return from_whole(~bits_of(operand));
    case Op::Negate: {
        const Number number = number_of(operand);
        // The 64-bit negation has room for -2147483648, whose result from_whole returns as a real.
        return number.whole ? from_whole(-number.integer) : from_real(-number.real);
    }
    default: {
        const Number number = number_of(operand);
        return number.whole ? from_whole(number.integer) : from_real(number.real);
    }
    }
}

// An operator without a case here falls to comparison, whose own default is greater-or-equal, so a
// new operator needs its own case.
Variant apply_binary(Op op, const Variant& left, const Variant& right) {
    switch (op) {
    case Op::Add: return add(left, right);
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide: return arithmetic(op, number_of(left), number_of(right));
    case Op::IntDivide:
    case Op::Mod: return whole_division(op, left, right);
    case Op::Concat: return checked_text(text_of(left) + text_of(right));
    case Op::And:
    case Op::Or: return logic(op, left, right);
    default: return comparison(op, left, right);
    }
}

}  // namespace mivocfg::script
