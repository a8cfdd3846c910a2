/*
 * Exercises the typed reads and writes of ProfileFile against a real INI file in a temporary
 * folder. The fixture writes one CR LF file and points ini_ at it, so a test on it begins with the
 * same bytes and may change them freely. Numbers, texts and listings are read through the public
 * getters, and writes are read back the same way, once also from the raw bytes. The rules for the
 * current and default section are tested on separate objects, which need no file.
 */
#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/files/tests/test_folder.h"

namespace fs = std::filesystem;
using platform::test::read_bytes;
using platform::test::TempFolder;
using platform::test::write_bytes;
using namespace std::string_literals;

namespace platform {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so keys deleted or added by one test are not
// seen by the next.
class ProfileFileTest : public ::testing::Test {
protected:
    ProfileFileTest() {
        write_bytes(path_,
                    "[Settings]\r\n"
                    "Hex=0x10\r\n"
                    "Oct=010\r\n"
                    "Dec= -42 \r\n"
                    "Word=abc\r\n"
                    "Trail=12abc\r\n"
                    "Big=0xFFFFFFFF\r\n"
                    "Real=2.5\r\n"
                    "Empty=\r\n"
                    "Vec=1, 2.5,-3\r\n"
                    "Vec2=1,2\r\n"
                    "Yes=yes\r\n"
                    "Two=2\r\n"
                    "False=false\r\n"
                    "T=True\r\n"
                    "n=No\r\n"
                    "Zero=0\r\n"
                    "Other=abc\r\n"
                    "[Main]\r\n"
                    "Count=7\r\n");
        // No section is set here, so both the current and the default section stay empty until a
        // test calls SetSection.
        ini_.SetPath(path_.string());
    }
    TempFolder dir_;
    // The initialiser uses dir_, so dir_ must stay declared before path_.
    fs::path path_ = dir_ / "App.ini";
    ProfileFile ini_;
};

// The prefix picks the base: "0x10" is 16 and "010" is 8. Scanning stops at the first character
// that does not fit, so "12abc" gives 12, while "abc" has no digit at all and gives the default.
TEST_F(ProfileFileTest, LongFollowsPercentLi) {
    EXPECT_EQ(ini_.GetLong("Settings", "Hex", 0), 16);
    EXPECT_EQ(ini_.GetLong("Settings", "Oct", 0), 8);
    EXPECT_EQ(ini_.GetLong("Settings", "Dec", 0), -42);
    EXPECT_EQ(ini_.GetLong("Settings", "Word", 99), 99);
    EXPECT_EQ(ini_.GetLong("Settings", "Trail", 99), 12);
    EXPECT_EQ(ini_.GetLong("Settings", "Empty", 99), 99);
    EXPECT_EQ(ini_.GetLong("Settings", "Missing", 99), 99);
    // 0xFFFFFFFF is 4294967295, which needs the 64-bit long. GetInt below keeps only the low 32
    // bits, all ones, hence -1.
    EXPECT_EQ(ini_.GetLong("Settings", "Big", 0), 0xFFFFFFFFL);
    EXPECT_EQ(ini_.GetInt("settings", "HEX", 0), 16);
    EXPECT_EQ(ini_.GetInt("Settings", "Big", 0), -1);  // cut to 32 bits as on Windows
    EXPECT_EQ(ini_.GetInt("Settings", "Word", -987612345), -987612345);
    // A null key yields the list of key names, which starts with "Hex" and so holds no number at
    // its front.
    EXPECT_EQ(ini_.GetInt("Settings", nullptr, 5), 5);
}

TEST_F(ProfileFileTest, DoubleAndVec3) {
    EXPECT_DOUBLE_EQ(ini_.GetDouble("Settings", "Real", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini_.GetDouble("Settings", "Hex", 0), 16.0);  // C99 "%lf" reads hexadecimal floats
    EXPECT_DOUBLE_EQ(ini_.GetDouble("Settings", "Dec", 0), -42.0);
    EXPECT_DOUBLE_EQ(ini_.GetDouble("Settings", "Word", 1.5), 1.5);
    EXPECT_DOUBLE_EQ(ini_.GetDouble("Settings", "Missing", 1.5), 1.5);

    // The nines match no expected result, so an element that was left unwritten would show.
    double v[3] = {9, 9, 9};
    // The blank after the first comma does no harm, because "%lf" skips leading blanks.
    EXPECT_TRUE(ini_.GetVec3("Settings", "Vec", v));
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.5);
    EXPECT_EQ(v[2], -3.0);
    const double def[3] = {4, 5, 6};
    // Two numbers are not enough: the default replaces the whole vector, so v[0] is 4 and not the
    // 1 already scanned.
    EXPECT_FALSE(ini_.GetVec3("Settings", "Vec2", v, def));
    EXPECT_EQ(v[0], 4.0);
    EXPECT_EQ(v[2], 6.0);
    // v still holds 4, 5, 6 from the call before, so the zeros must have been written by this one.
    EXPECT_FALSE(ini_.GetVec3("Settings", "Missing", v));
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);
}

// Where the entry decides the result, the default passed is the opposite one, so falling back to
// it would fail the check. Empty and missing entries are asked with both defaults.
TEST_F(ProfileFileTest, BoolTable) {
    EXPECT_TRUE(ini_.GetBool("Settings", "Yes", false));
    // '2' is in neither character set, so the decimal value decides.
    EXPECT_TRUE(ini_.GetBool("Settings", "Two", false));
    EXPECT_FALSE(ini_.GetBool("Settings", "False", true));
    EXPECT_TRUE(ini_.GetBool("Settings", "T", false));
    EXPECT_FALSE(ini_.GetBool("Settings", "n", true));
    EXPECT_FALSE(ini_.GetBool("Settings", "Zero", true));
    EXPECT_FALSE(ini_.GetBool("Settings", "Other", true));  // atoi("abc") == 0
    EXPECT_TRUE(ini_.GetBool("Settings", "Empty", true));   // empty: the default
    EXPECT_FALSE(ini_.GetBool("Settings", "Empty", false));
    EXPECT_TRUE(ini_.GetBool("Settings", "Missing", true));
    EXPECT_FALSE(ini_.GetBool("Settings", "Missing", false));
    EXPECT_TRUE(ini_.GetBool("Settings", "Dec", false));  // "-42": nonzero
}

TEST_F(ProfileFileTest, StringsAndListings) {
    EXPECT_EQ(ini_.GetString("Settings", "Real"), "2.5");
    EXPECT_EQ(ini_.GetString("Settings", "Missing"), "");
    EXPECT_EQ(ini_.GetString("Settings", "Missing", nullptr), "");
    EXPECT_EQ(ini_.GetString("Settings", "Missing", "d"), "d");
    // The s suffix keeps the embedded NULs; as a plain C text the expected value would end after
    // "Settings".
    EXPECT_EQ(ini_.GetString(nullptr, nullptr), "Settings\0Main\0\0"s);
    EXPECT_EQ(ini_.GetString("main", nullptr), "Count\0\0"s);
    const std::string s = "Settings", k = "Real";
    EXPECT_EQ(ini_.GetString(s, k), "2.5");  // std::string arguments
}

TEST_F(ProfileFileTest, HexWritesReadBackAsNumbers) {
    const struct {
        long value;
        const char* text;
    } cases[] = {{0, "0x0"}, {255, "0xff"}, {0x12345678, "0x12345678"}, {-1, "0xffffffff"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(ini_.WriteHex("Hex", "v", c.value));
        EXPECT_EQ(ini_.GetString("Hex", "v"), c.text);
        // -1 is stored as "0xffffffff", which reads back as 4294967295 in a 64-bit long, so only
        // the other values make the round trip.
        if (c.value >= 0) {
            EXPECT_EQ(ini_.GetLong("Hex", "v", -5), c.value);
        }
    }
}

// The text is written at its full 5000 characters; the cut comes from the read buffer of 4096, one
// of which is the NUL.
TEST_F(ProfileFileTest, ValueCutAt4095) {
    ASSERT_TRUE(ini_.WriteString("Long", "v", std::string(5000, 'x')));
    EXPECT_EQ(ini_.GetString("Long", "v").size(), 4095u);
}

// "%g" keeps six significant digits and drops trailing zeros. It turns to an exponent below 1e-4
// or from 1e6 on: 1234567 becomes 1.23457e+06, while -0.000123456789 stays in plain notation.
TEST_F(ProfileFileTest, WritesConvertAsC) {
    ASSERT_TRUE(ini_.WriteDouble("Out", "a", 2.5));
    ASSERT_TRUE(ini_.WriteDouble("Out", "b", 3.0));
    ASSERT_TRUE(ini_.WriteDouble("Out", "c", 0.0));
    ASSERT_TRUE(ini_.WriteDouble("Out", "d", 1234567.0));
    ASSERT_TRUE(ini_.WriteDouble("Out", "e", 1e-7));
    ASSERT_TRUE(ini_.WriteDouble("Out", "f", -0.000123456789));
    ASSERT_TRUE(ini_.WriteInt("Out", "i", -12));
    ASSERT_TRUE(ini_.WriteString("Out", "s", "text"));
    EXPECT_EQ(ini_.GetString("Out", "a"), "2.5");
    EXPECT_EQ(ini_.GetString("Out", "b"), "3");
    EXPECT_EQ(ini_.GetString("Out", "c"), "0");
    EXPECT_EQ(ini_.GetString("Out", "d"), "1.23457e+06");
    EXPECT_EQ(ini_.GetString("Out", "e"), "1e-07");
    EXPECT_EQ(ini_.GetString("Out", "f"), "-0.000123457");
    EXPECT_EQ(ini_.GetString("Out", "i"), "-12");
    EXPECT_EQ(ini_.GetInt("out", "I", 0), -12);
    const std::string bytes = read_bytes(path_);
    EXPECT_NE(bytes.find("\r\n[Out]\r\na=2.5\r\nb=3\r\n"), std::string::npos);
}

TEST_F(ProfileFileTest, WriteNullsDelete) {
    ASSERT_TRUE(ini_.WriteString("Settings", "Hex", nullptr));
    // The deleted entry held 16, so -1 can only be the default.
    EXPECT_EQ(ini_.GetInt("Settings", "Hex", -1), -1);
    ASSERT_TRUE(ini_.WriteString("Main", nullptr, nullptr));
    EXPECT_EQ(ini_.GetString(nullptr, nullptr), "Settings\0\0"s);
}

TEST_F(ProfileFileTest, WriteStringClearsReadOnly) {
    ASSERT_TRUE(set_read_only(path_));
    EXPECT_TRUE(ini_.WriteInt("Main", "Count", 8));
    // The lookup goes to the empty section name and finds nothing, although [Main] has the key.
    EXPECT_EQ(ini_.GetIntCur("Count", 0), 0);  // no current section yet
    EXPECT_EQ(ini_.GetInt("Main", "Count", 0), 8);
    // The attribute stays cleared after the second attempt; it is not put back.
    EXPECT_FALSE(is_read_only(path_));
}

TEST(ProfileFileSections, SetSectionDefaultRule) {
    ProfileFile ini;
    EXPECT_EQ(ini.GetSection(), "");
    EXPECT_EQ(ini.GetDefaultSection(), "");
    ini.SetSection("Main");  // first name: also the default
    EXPECT_EQ(ini.GetSection(), "Main");
    EXPECT_EQ(ini.GetDefaultSection(), "Main");
    // The default is already set, so a later name changes only the current section.
    ini.SetSection("Axis0");
    EXPECT_EQ(ini.GetSection(), "Axis0");
    EXPECT_EQ(ini.GetDefaultSection(), "Main");
    ini.SetSection(nullptr);
    EXPECT_EQ(ini.GetSection(), "Main");
    // Going back to the default does not use it up, so a repeated call gives the same section.
    ini.SetSection();
    EXPECT_EQ(ini.GetSection(), "Main");

    ProfileFile constructed("/x/App.ini", "Settings");
    EXPECT_EQ(constructed.GetPath(), "/x/App.ini");
    EXPECT_EQ(constructed.GetSection(), "Settings");
    constructed.SetSection("Other");
    constructed.SetSection(nullptr);
    EXPECT_EQ(constructed.GetSection(), "Settings");
    constructed.SetPath(nullptr);
    EXPECT_EQ(constructed.GetPath(), "");

    // An empty path reads like a missing file, so reads give the default, and a write reports
    // failure.
    ProfileFile no_path(nullptr, nullptr);
    EXPECT_EQ(no_path.GetPath(), "");
    EXPECT_EQ(no_path.GetString("A", "b", "default"), "default");
    EXPECT_FALSE(no_path.WriteString("A", "b", "c"));
}

TEST_F(ProfileFileTest, CurrentSectionForms) {
    ini_.SetSection("Main");
    EXPECT_EQ(ini_.GetIntCur("count", 0), 7);
    EXPECT_EQ(ini_.GetStringCur("COUNT"), "7");
    EXPECT_EQ(ini_.GetStringCur("missing", "m"), "m");
    // 0x7fffffff is the largest 32-bit int, so the cut in GetInt leaves it unchanged.
    ASSERT_TRUE(ini_.WriteIntCur("Parts", 0x7fffffff));
    EXPECT_EQ(ini_.GetInt("Main", "Parts", 0), 0x7fffffff);
    ini_.SetSection("Settings");
    EXPECT_EQ(ini_.GetIntCur("Oct", 0), 8);
    // [Main] was the first name set and is therefore the default that null returns to.
    ini_.SetSection(nullptr);
    EXPECT_EQ(ini_.GetIntCur("Parts", 0), 0x7fffffff);
}

}  // namespace
}  // namespace platform
