// The tool record's rules: size, string form, description, equivalence.

#include "Turnkit/tools/tool_record.h"

#include "Turnkit/tests/tolerance_fixture.h"
#include "Turnkit/tools/tool_file.h"
#include "platform/files/tests/test_folder.h"

namespace turnkit {
namespace {

using ToolRecords = testing::ServerTolerance;

// The sample record shared by the tests below: a radius with more digits than a description
// prints, the groove's width in angle2, and a size that differs from the 0.25 default.
ToolRecord groove() {
    ToolRecord t;
    t.type = kGrooving;
    t.material = "Carbide";
    t.name = "Part-off";
    t.radius = 0.123456789;
    t.angle2 = 0.125;
    t.station = 3;
    t.size = 0.3;
    return t;
}

TEST_F(ToolRecords, SizeRule) {
    // Zero counts as not given and reads 0.25; other values below 0.01, negative ones included,
    // are raised to 0.01, and 0.01 itself passes unchanged.
    const std::pair<double, double> cases[] = {{0, 0.25}, {0.005, 0.01}, {-1, 0.01}, {0.01, 0.01}, {0.5, 0.5}};
    for (const auto& [given, read] : cases) EXPECT_EQ(apply_size_rule(given), read) << given;
}

TEST_F(ToolRecords, StringFormRoundTripsAndOlderForms) {
    const ToolRecord tool = groove();
    const std::string text = tool_to_string(tool);
    // Twenty fields, each ended by a backspace, the last one too. Text fields carry a leading
    // underscore, so even an empty text leaves a character.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\b'), 20);
    EXPECT_EQ(text.substr(0, 12), "4\b_Carbide\b_");
    ToolRecord back;
    tool_from_string(back, text);
    EXPECT_TRUE(tools_identical(back, tool));
    EXPECT_EQ(back.name, "Part-off");
    // Nineteen fields: the size becomes 0.25; twenty: the twentieth as it is.
    const std::string nineteen = text.substr(0, text.rfind('\b', text.size() - 2) + 1);
    tool_from_string(back, nineteen);
    EXPECT_EQ(back.size, 0.25);
    // apply_size_rule would raise 0.003 to 0.01; reading it back unchanged shows that a size
    // carried by the string bypasses that rule.
    tool_from_string(back, nineteen + "0.003\b");
    EXPECT_EQ(back.size, 0.003);
    // A short form leaves what it does not carry.
    ToolRecord partial = groove();
    // Type, material and an empty name; the 0.25 default does not reach a form this short, so the
    // size stays at 0.3.
    tool_from_string(partial, "2\b_HSS\b_\b");
    EXPECT_EQ(partial.type, kTriangle);
    EXPECT_EQ(partial.material, "HSS");
    EXPECT_EQ(partial.name, "");
    EXPECT_EQ(partial.station, 3);
    EXPECT_EQ(partial.size, 0.3);
}

TEST_F(ToolRecords, Descriptions) {
    ToolRecord t = groove();
    // The radius 0.123456789 is cut to five decimals; rounding would give 0.12346.
    EXPECT_EQ(tool_description(t, false),
              "Grooving - Outside\nDescription: Part-off\nRadius: 0.12345\nStation: 3\nWidth: 0.125");
    const std::string metric = *tool_description(t, true);
    // 0.125 times 25.4 is 3.175, and the line is 12 characters long.
    EXPECT_EQ(metric.substr(metric.size() - 12), "Width: 3.175");
    t.foreign = 1;
    t.orientation = kFacing;
    EXPECT_EQ(tool_description(t, false)->substr(0, 30), "<External Tool>\nGrooving - Fac");
    t.type = kTrace;
    t.orientation = kInside;
    EXPECT_EQ(tool_description(t, false), "<External Tool>\nTracing - Inside\nDescription: Part-off\nStation: 3");
    // An unknown type gives no text at all, while the default record has a text of its own.
    t.type = 9;
    EXPECT_EQ(tool_description(t, false), std::nullopt);
    EXPECT_EQ(tool_description(ToolRecord{}, false), "Undefined Tool");
}

TEST_F(ToolRecords, EquivalenceAndIdentity) {
    EXPECT_TRUE(tools_identical(ToolRecord{}, ToolRecord{}));
    ToolRecord a;
    a.type = kThread;
    a.angle2 = 0.1;
    ToolRecord b = a;
    b.radius = 0.5;
    b.cut_right_to_left = 1;
    EXPECT_TRUE(tools_equivalent(a, b));  // threads compare neither radius nor cut direction
    b.material = "hss";
    a.material = "HSS";
    EXPECT_FALSE(tools_equivalent(a, b));
    ToolRecord c = groove(), d = groove();
    // Half the tolerance of 0.00001, so the radii still count as equal.
    d.radius += 0.000005;
    EXPECT_TRUE(tools_equivalent(c, d));
    d.offset_z = 0.1;
    EXPECT_FALSE(tools_identical(c, d));
    d = groove();
    // A name that differs only in case leaves the tools equivalent but not identical, whereas the
    // material above is compared with its case.
    d.name = "part-off";
    EXPECT_TRUE(tools_equivalent(c, d));
    EXPECT_FALSE(tools_identical(c, d));
}

TEST_F(ToolRecords, ServerToleranceIsKeptInItsRange) {
    platform::test::TempFolder folder;
    const auto file = folder / "Turnkit.INI";
    const std::pair<const char*, double> cases[] = {{"", 0.00001},
                                                    {"[Settings]\nTolerance=1e-9\n", 0.0000001},
                                                    {"[Settings]\nTolerance=0.5\n", 0.001},
                                                    {"[Settings]\nTolerance=0.0002\n", 0.0002}};
    for (const auto& [text, tolerance] : cases) {
        platform::test::write_bytes(file, text);
        // The same file is rewritten on each pass, so cached content has to go before the next
        // read.
        platform::profile_cache_clear();
        EXPECT_EQ(read_server_tolerance(file), tolerance) << text;
    }
}

}  // namespace
}  // namespace turnkit
