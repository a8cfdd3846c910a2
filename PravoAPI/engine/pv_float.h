#pragma once
// The stepping engine's arithmetic: IEEE binary64 values through a thin
// f64_* layer over the processor's double (on x86-64 with SSE2 and round to
// nearest these give the same bits as a software floating-point library),
// and CPVFloat, the value class the engine computes with.

#include <cstdint>

namespace pravo {

struct float64 {
    std::uint64_t v = 0;  // the bit pattern
};

float64 f64_from_double(double d);
double f64_to_double(float64 a);
float64 i32_to_f64(std::int32_t n);
float64 f64_add(float64 a, float64 b);
float64 f64_sub(float64 a, float64 b);
float64 f64_mul(float64 a, float64 b);
float64 f64_div(float64 a, float64 b);
float64 f64_sqrt(float64 a);
bool f64_le(float64 a, float64 b);
bool f64_lt(float64 a, float64 b);
// Rounding modes: 0 nearest-even, 1 down, 2 up, 3 toward zero. NaN and
// values outside the 32-bit range saturate: 0x7FFFFFFF for NaN and positive,
// 0x80000000 for negative.
std::int32_t f64_to_i32(float64 a, int rounding_mode);

class CPVFloat {
public:
    enum RoundType { RoundNearest = 1, RoundDown = 2, RoundUp = 3, RoundTowardZero = 4 };

    CPVFloat() = default;
    CPVFloat(std::int32_t n) : value_(i32_to_f64(n)) {}
    // A double would be cut to a whole number on its way to the int constructor:
    // doubles come in through fromDouble only.
    CPVFloat(double) = delete;
    explicit CPVFloat(const char* text);
    CPVFloat(float64 value) : value_(value) {}
    static CPVFloat fromDouble(double d) { return CPVFloat(f64_from_double(d)); }

    float64 bits() const { return value_; }
    double toDouble() const { return f64_to_double(value_); }

    CPVFloat operator+(const CPVFloat& b) const { return f64_add(value_, b.value_); }
    CPVFloat operator-(const CPVFloat& b) const { return f64_sub(value_, b.value_); }
    CPVFloat operator*(const CPVFloat& b) const { return f64_mul(value_, b.value_); }
    CPVFloat operator/(const CPVFloat& b) const { return f64_div(value_, b.value_); }
    CPVFloat& operator+=(const CPVFloat& b) { return *this = *this + b; }
    CPVFloat& operator-=(const CPVFloat& b) { return *this = *this - b; }
    CPVFloat& operator*=(const CPVFloat& b) { return *this = *this * b; }
    CPVFloat& operator/=(const CPVFloat& b) { return *this = *this / b; }

    CPVFloat Sqrt() const { return f64_sqrt(value_); }
    CPVFloat Abs() const { return float64{value_.v & ~(1ull << 63)}; }

    bool operator<(const CPVFloat& b) const { return f64_lt(value_, b.value_); }
    bool operator<=(const CPVFloat& b) const { return f64_le(value_, b.value_); }
    bool operator>(const CPVFloat& b) const { return !(*this <= b); }
    bool operator>=(const CPVFloat& b) const { return !(*this < b); }

    int getSign() const;
    bool isZero() const { return value_.v == 0; }
    // Neither NaN nor an infinity (the exponent is not all ones).
    bool isFinite() const { return (value_.v & kExponentBits) != kExponentBits; }
    std::int32_t toInt32(RoundType r) const;

private:
    static constexpr std::uint64_t kExponentBits = 0x7FFull << 52;
    float64 value_{};
};

}  // namespace pravo
