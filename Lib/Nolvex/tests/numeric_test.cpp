/*
 * Checks the pure conversions between program values and the controller's integer words, and the
 * helpers that work on a bare image without an opened broker. A value becomes a scaled integer,
 * and for some items the scaling depends on the firmware text, whose ordering is therefore tested
 * before the encoding that relies on it. The later tests cover angles, the unpacking of a mode
 * word and the tool offset by tip direction. The last two start from a zeroed image and change it
 * step by step, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Lib/Nolvex/image/image_functions.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/items/register_items.h"

namespace nolvex {
namespace {

constexpr double kPi = 3.141592653589793;

// Near equality has a tolerance of about 1e-7. Halves round away from zero: -0.00005 scales to
// -0.5 and becomes -1, and 1.23455 scales to 12345.5 and becomes 12346.
TEST(NumericTest, RoundingIntoControllerUnits) {
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.00000009));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.00000011));
    EXPECT_EQ(ToTenThousandths(-0.00005), -1);
    EXPECT_EQ(ToTenThousandths(0.00004), 0);
    EXPECT_EQ(ToTenThousandths(0), 0);
    EXPECT_EQ(ToTenThousandths(1.23455), 12346);
    EXPECT_EQ(ToThousandths(-2.5005), -2501);
    // Values the controller word cannot hold saturate instead of wrapping.
    EXPECT_EQ(ToTenThousandths(1e300), INT32_MAX);
    EXPECT_EQ(ToTenThousandths(-1e300), INT32_MIN);
}

TEST(NumericTest, FirmwareTextsCompareAsByteStrings) {
    EXPECT_FALSE(firmware_above("30000000", "30000000"));
    // The texts are not compared as numbers: "4" is above "30000000" because its first byte is
    // greater.
    EXPECT_TRUE(firmware_above("4", "30000000"));
    EXPECT_TRUE(firmware_below("3", "30000000"));     // ends first
    EXPECT_TRUE(firmware_below("", "00000000"));      // empty is below everything
    EXPECT_TRUE(firmware_above("\xC0", "98000000"));  // bytes compare unsigned
}

TEST(NumericTest, ControllerValueEncodingFollowsTheFirmwareEra) {
    struct Case {
        const char* firmware;
        double value;
        int32_t encoded;
    };
    // The limits are inclusive on the older side. Up to "30000000", the empty text included, 600
    // is sent as 600 / 6 = 100. Up to "98000000" it is sent in ten-thousandths, and above that as
    // the bits of a float.
    const Case cases[] = {
        {"30000000", 600, 100},     {"", 600, 100},
        {"30100751", 600, 6000000}, {"4", 600, 6000000},
        {"98000000", 600, 6000000}, {"98000001", 600, std::bit_cast<int32_t>(600.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        EXPECT_EQ(EncodeControllerValue(c.value, c.firmware), c.encoded);
        EXPECT_DOUBLE_EQ(DecodeControllerValue(c.encoded, c.firmware), c.value);
    }
    EXPECT_DOUBLE_EQ(DecodeControllerValue(100, "30000000"), 600);
    // A read shows what the controller can hold.
    EXPECT_DOUBLE_EQ(ControllerRoundTrip(601, "30000000"), 600);
    // With the oldest encoding 601 / 6 becomes the whole number 100, which decodes to 600.
    // Ten-thousandths hold 601 exactly, so that read is unchanged.
    EXPECT_DOUBLE_EQ(as_read(Conversion::Encoded, 601, "30000000"), 600);
    EXPECT_DOUBLE_EQ(as_read(Conversion::TenThousandths, 601, "30000000"), 601);
}

TEST(NumericTest, RegisterConversions) {
    EXPECT_DOUBLE_EQ(from_register(Conversion::TenThousandths, 12345, ""), 1.2345);
    EXPECT_DOUBLE_EQ(from_register(Conversion::Thousandths, -1500, ""), -1.5);
    // The two flag kinds differ on values other than 0 and 1: Flag reads 2 as 0, FlagNonZero reads
    // it as 1.
    EXPECT_DOUBLE_EQ(from_register(Conversion::Flag, 2, ""), 0);
    EXPECT_DOUBLE_EQ(from_register(Conversion::FlagNonZero, 2, ""), 1);
    EXPECT_DOUBLE_EQ(from_register(Conversion::Byte, 0x1234, ""), 0x34);
    EXPECT_EQ(to_register(Conversion::SignedFlag, 0, ""), -1);
    EXPECT_EQ(to_register(Conversion::SignedFlag, 5, ""), 1);
    // Whole cuts toward zero, so -2.9 gives -2, while the scaled kinds round: 0.0005 is half a
    // thousandth and gives 1.
    EXPECT_EQ(to_register(Conversion::Whole, -2.9, ""), -2);
    EXPECT_EQ(to_register(Conversion::Whole, 1e12, ""), INT32_MAX);
    EXPECT_EQ(to_register(Conversion::Thousandths, 0.0005, ""), 1);
}

TEST(NumericTest, ArcAndLineAngles) {
    EXPECT_DOUBLE_EQ(ArcSweepAngle(false, 3 * kPi / 2, kPi / 2), kPi);
    EXPECT_DOUBLE_EQ(ArcSweepAngle(true, 3 * kPi / 2, kPi / 2), kPi);
    // A full turn stays 2π and is not folded to 0, whereas equal angles give 0.
    EXPECT_DOUBLE_EQ(ArcSweepAngle(false, 0, 2 * kPi), 2 * kPi);
    EXPECT_DOUBLE_EQ(ArcSweepAngle(false, 0, 0), 0);
    // Angles the 2π steps cannot move end instead of looping for ever.
    EXPECT_TRUE(std::isnan(ArcSweepAngle(false, 0, INFINITY)));
    // Near 1e12 neighbouring doubles are about 0.0001 apart, so repeated 2π steps lose accuracy
    // and only the range of the result is checked.
    const double far = ArcSweepAngle(false, 0, 1e12);
    EXPECT_GE(far, 0);
    EXPECT_LE(far, 2 * kPi);
    EXPECT_DOUBLE_EQ(LineAngle(0, 0, 0, -1), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(LineAngle(0, 0, 0, 1), kPi / 2);
    EXPECT_DOUBLE_EQ(LineAngle(0, 0, -1, 0), kPi);
    // Angles run from 0 up to 2π, so a line down to the right gives 7π/4 and not -π/4.
    EXPECT_DOUBLE_EQ(LineAngle(0, 0, 1, -1), 7 * kPi / 4);
}

TEST(NumericTest, ModeWordUnpacking) {
    NCSharedMemory image{};
    ModeState mode;
    // Value 3 in the low two bits is refused with status 1 and leaves the G-code system at 0. Bit
    // 0x200 is refused with status 2.
    EXPECT_EQ(ApplyModeFlags(image, mode, 3), 1);
    EXPECT_EQ(image.gCodeSystem, 0);
    EXPECT_EQ(ApplyModeFlags(image, mode, 0x200), 2);
    EXPECT_EQ(mode.modeValue, 0);
    // The low two bits give system 2, the field 0x70 shifted down by four gives 7, and 0x100 sets
    // the mode value to 1.
    EXPECT_EQ(ApplyModeFlags(image, mode, 0x100 | 0x70 | 0x8 | 0x4 | 2), 0);
    EXPECT_EQ(image.gCodeSystem, 2);
    EXPECT_EQ(image.feedPerMinuteDefault, 1);
    EXPECT_EQ(image.inchDefault, 1);
    EXPECT_EQ(mode.group8Default, 7);
    EXPECT_EQ(mode.modeValue, 1);
    EXPECT_EQ(image.cornerMode, 2);
    ApplyModeFlags(image, mode, 0x400);
    EXPECT_EQ(image.cornerMode, 1);
    // The spindle mode follows bit 15 only once it is set.
    EXPECT_EQ(image.channels[0].spindleMode, 0);
    image.channels[0].spindleMode = 1;
    ApplyModeFlags(image, mode, 0x8000);
    EXPECT_EQ(image.channels[0].spindleMode, 2);
}

TEST(NumericTest, ToolOffsetByTipDirection) {
    NCSharedMemory image{};
    NCToolRecord& tool = image.tools[0];
    tool.xGeometry = 10, tool.xWear = 1, tool.zGeometry = 20, tool.zWear = 2;
    struct Case {
        uint8_t tip;
        bool diameter;
        double x, z;
    };
    // The tip direction decides for each axis whether wear is added, subtracted or left out: 10 +
    // 1 = 11, 10 - 1 = 9, or 10. The diameter flag turns the sign of the X wear only. Direction 1
    // goes from 11 to 9 in X, while Z stays 18.
    const Case cases[] = {
        {0, false, 11, 22}, {1, false, 11, 18}, {3, false, 9, 22}, {5, false, 10, 18}, {6, false, 9, 20},
        {8, false, 11, 20}, {1, true, 9, 18},   {3, true, 11, 22}, {7, true, 10, 22},  {8, true, 9, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tip));
        tool.tipDirection = c.tip;
        image.channels[0].toolOffsetFlags = c.diameter ? 1 : 0;
        double x = -1, z = -1;
        ToolOffsetValue(image, 1, OffsetAxis::X, x);
        ToolOffsetValue(image, 1, OffsetAxis::Z, z);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(z, c.z);
    }
    // A tip direction without a rule writes nothing, so the caller's value must be set beforehand.
    // Tool 0, in contrast, writes 0.
    double value = 5;
    tool.tipDirection = 9;
    ToolOffsetValue(image, 1, OffsetAxis::X, value);
    EXPECT_DOUBLE_EQ(value, 5);  // unchanged
    ToolOffsetValue(image, 0, OffsetAxis::X, value);
    EXPECT_DOUBLE_EQ(value, 0);
}

}  // namespace
}  // namespace nolvex
