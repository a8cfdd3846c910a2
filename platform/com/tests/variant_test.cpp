/*
 * Pins down the conversions of Variant: rounding, overflow, mismatched types, exact wide integers,
 * texts, booleans, references and pointers. A table drives the Int32 cases through to(), which
 * tells the kinds of failure apart by result code. The later tests mostly use as(), which turns a
 * failure into an empty optional.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform::com {
namespace {

// The value is compared only when hr is a success code; the 0 in the failing rows is a filler.
struct IntCase {
    Variant from;
    HRESULT hr;
    std::int32_t value;
};

TEST(ComVariant, ConvertsToInt32ByAutomationRules) {
    // The range applies after rounding: 2147483647.4 becomes the largest Int32 and fits, while
    // 2147483648.0 is one too many. Texts may have spaces around them, a sign and an exponent. A
    // number that is too large is an overflow, but text that is not wholly a decimal number is a
    // type mismatch.
    const IntCase cases[] = {
        {Variant(), S_OK, 0},
        {Variant(true), S_OK, -1},
        {Variant(false), S_OK, 0},
        {Variant(std::int16_t{-7}), S_OK, -7},
        {Variant(std::uint32_t{0x80000000u}), DISP_E_OVERFLOW, 0},
        {Variant(2.5), S_OK, 2},  // half to even
        {Variant(3.5), S_OK, 4},
        {Variant(-2.5), S_OK, -2},
        {Variant(2147483647.4), S_OK, 2147483647},
        {Variant(2147483648.0), DISP_E_OVERFLOW, 0},
        {Variant(" 42 "), S_OK, 42},
        {Variant("-1.5e1"), S_OK, -15},
        {Variant("+8"), S_OK, 8},
        {Variant("12abc"), DISP_E_TYPEMISMATCH, 0},
        {Variant("0x10"), DISP_E_TYPEMISMATCH, 0},
        {Variant("inf"), DISP_E_TYPEMISMATCH, 0},
        {Variant(""), DISP_E_TYPEMISMATCH, 0},
        {Variant("99999999999999999999999"), DISP_E_OVERFLOW, 0},
        {Variant::null(), DISP_E_TYPEMISMATCH, 0},
        {Variant(VariantArray{}), DISP_E_TYPEMISMATCH, 0},
    };
    for (const IntCase& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(c.from.to(value), c.hr) << c.from;
        if (succeeded(c.hr)) {
            EXPECT_EQ(value, c.value) << c.from;
        }
    }
}

TEST(ComVariant, KeepsWideIntegersExact) {
    const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
    // A double would round 18446744073709551615 up to 18446744073709551616, so these two checks
    // fail if the number or the text passes through one.
    EXPECT_EQ(Variant(big).as<std::uint64_t>(), big);
    EXPECT_EQ(Variant("18446744073709551615").as<std::uint64_t>(), big);
    // Plain casts would wrap here, giving -1 and, on the next line, 255; the conversion has to
    // fail instead.
    EXPECT_EQ(Variant(big).as<std::int64_t>(), std::nullopt);
    EXPECT_EQ(Variant(std::int64_t{-1}).as<std::uint8_t>(), std::nullopt);
    EXPECT_EQ(Variant(std::int32_t{255}).as<std::uint8_t>(), std::uint8_t{255});
}

TEST(ComVariant, ConvertsToTextAndBoolean) {
    EXPECT_EQ(Variant(true).as<std::string>(), "True");
    EXPECT_EQ(Variant(std::int32_t{-12}).as<std::string>(), "-12");
    EXPECT_EQ(Variant(0.1).as<std::string>(), "0.1");
    EXPECT_EQ(Variant().as<std::string>(), "");
    EXPECT_EQ(Variant::null().as<std::string>(), std::nullopt);

    EXPECT_EQ(Variant(" TRUE ").as<bool>(), true);
    EXPECT_EQ(Variant("false").as<bool>(), false);
    // Text other than the two words is read as a number, and a nonzero one is true. "yes" is
    // neither, so it fails below.
    EXPECT_EQ(Variant("2").as<bool>(), true);
    EXPECT_EQ(Variant(0.0).as<bool>(), false);
    EXPECT_EQ(Variant("yes").as<bool>(), std::nullopt);
    // The largest double is about 1.8e308 and the largest float about 3.4e38. Values beyond them
    // must fail, not turn into infinity.
    EXPECT_EQ(Variant("1e400").as<double>(), std::nullopt);
    EXPECT_EQ(Variant(1e300).as<float>(), std::nullopt);
}

TEST(ComVariant, ReferenceReadsAndConvertsItsTarget) {
    Variant target(std::int32_t{5});
    // The reference holds the target's address and no copy, so the target must outlive it.
    // Assigning to the target later changes even the type seen through the reference.
    const Variant reference = Variant::ref(target);
    EXPECT_EQ(reference.type(), Variant::Type::Ref);
    EXPECT_EQ(reference.ref_target(), &target);
    EXPECT_EQ(reference.as<std::string>(), "5");
    target = Variant("changed");
    EXPECT_EQ(reference.deref(), Variant("changed"));
}

TEST(ComVariant, PointerTravelsUnchangedAndHandlesMayComeAsNumbers) {
    int record = 0;
    EXPECT_EQ(Variant::pointer(&record).as<void*>(), static_cast<void*>(&record));
    // The number becomes the address itself. Nothing is read from there, so it need not point at
    // real memory.
    EXPECT_EQ(Variant(std::int32_t{0x1234}).as<void*>(), reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(Variant().as<void*>(), static_cast<void*>(nullptr));
    EXPECT_EQ(Variant("x").as<void*>(), std::nullopt);
}

}  // namespace
}  // namespace platform::com
