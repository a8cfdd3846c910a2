// The library file through the library object: reading rules, writing,
// round trips, failures, materials and the set-up.

#include <gtest/gtest.h>

#include "Turnkit/tests/server_fixture.h"
#include "Turnkit/tools/tool_record.h"
#include "Turnkit/turnkit_api.h"

namespace turnkit {
namespace {

using namespace platform::com;
using testing::create;
using testing::get;
using LibraryFile = testing::ServerTest;

// Reading a file that does not exist is a success, not an error: the library goes from size 0 to
// 21 tools, all undefined, takes the given name as its own and stays clean. ReadLibrary is
// therefore also the way to start an empty library.
TEST_F(LibraryFile, MissingFileGivesTwentyOneUndefinedTools) {
    auto library = create("TurnkitLibrary.TurnkitLibrary");
    EXPECT_EQ(get(*library, "LibrarySize"), Variant(std::int16_t(0)));
    ASSERT_EQ(call(*library, "ReadLibrary", {path("none/Tools.INI")}), S_OK);
    EXPECT_EQ(get(*library, "LibrarySize"), Variant(std::int16_t(21)));
    EXPECT_EQ(get(*library, "Dirty"), Variant(std::int32_t(0)));
    EXPECT_EQ(get(*library, "LibraryFileName"), Variant(path("none/Tools.INI")));
    // First, middle and last tool: an undefined tool still knows its own number, so the caller can
    // tell which slot it holds.
    for (int n : {0, 7, 20}) {
        auto t = tool(*library, n);
        EXPECT_EQ(get(*t, "Valid"), Variant(std::int32_t(0)));
        EXPECT_EQ(get(*t, "ToolNumber"), Variant(std::int32_t(n)));
    }
    // Tool 0 starts at station 1, so the station is not simply a copy of the tool number.
    EXPECT_EQ(get(*tool(*library, 0), "Station"), Variant(std::int16_t(1)));
    Variant none;
    EXPECT_EQ(call(*library, "GetMaterial", {"HSS"}, &none), S_FALSE);
    // Valid numbers run from 0 to 20; -1 and 21 are the nearest ones outside. The result is still
    // written, as an object Variant holding a null pointer, so callers must look at S_FALSE or the
    // pointer before they use it.
    for (std::int16_t out_of_range : {std::int16_t(-1), std::int16_t(21)}) {
        Variant missing;
        EXPECT_EQ(call(*library, "GetTool", {out_of_range}, &missing), S_FALSE);
        EXPECT_EQ(missing, Variant(std::shared_ptr<IUnknown>()));
    }
}

// What a radius of zero becomes depends on the type: type 1 gets 10.01 * 0.00001 = 0.0001001, type
// 3 gets 0.01 and type 4 keeps 0. Flags are reduced to 0 or 1, so CutRtoL=7 reads as 1, and a flag
// left out takes its own default, which is 1 for ToolReference.
TEST_F(LibraryFile, ReadingRulesForSizesRadiiAndFlags) {
    struct Case {
        const char* section;
        const char* member;
        Variant expected;
    } cases[] = {
        {"Type=1\nRadius=0\n", "Radius", 10.01 * 0.00001},
        {"Type=4\nRadius=0\n", "Radius", 0.0},
        {"Type=3\nRadius=0\n", "Radius", 0.01},
        {"Type=3\nRadius=0.5\n", "Radius", 0.5},
        {"Type=2\nCutRtoL=7\n", "CutRightToLeft", std::int32_t(1)},
        {"Type=2\n", "ToolReference", std::int32_t(1)},
        {"Type=2\nTSCMode=0\nStation=5\n", "Station", std::int16_t(5)},
        {"Type=2\nMatl=Carbide\nDesc=Rougher\n", "MaterialType", "Carbide"},
        {"Type=2\nBackside=1\n", "MountedBackside", std::int32_t(1)},
        {"Type=2\nOffsetX=-0.75\n", "OffsetX", -0.75},
    };
    // Every case gets a fresh library with a single section, so no value can carry over from the
    // case before.
    for (const Case& c : cases) {
        auto library = library_from(std::string("[Tool03]\n") + c.section);
        auto t = tool(*library, 3);
        EXPECT_EQ(get(*t, c.member), c.expected) << c.section;
    }
    // A value that is no finite number keeps the member's default; the
    // tool's other values stand.
    const Case unusable[] = {
        {"Type=2\nOffsetX=nan\nOffsetZ=0.5\n", "OffsetX", 0.0},
        {"Type=2\nOffsetX=nan\nOffsetZ=0.5\n", "OffsetZ", 0.5},
        {"Type=2\nOffsetZ=-inf\n", "OffsetZ", 0.0},
        {"Type=2\nAngle=INFINITY\n", "Angle1", 0.0},
        {"Type=2\nLDepth=1e999\n", "LDepth", 0.0},
        {"Type=3\nRadius=NaN\n", "Radius", 0.01},
        {"Type=2\nRadius=inf\n", "Radius", 10.01 * 0.00001},
    };
    // The number is rejected first and the radius rule applied afterwards. Radius=NaN for type 3
    // falls back to zero and is then raised to 0.01, just as a written zero would be. 1e999 is too
    // large for a double and counts as infinite.
    for (const Case& c : unusable) {
        auto library = library_from(std::string("[Tool03]\n") + c.section);
        auto t = tool(*library, 3);
        EXPECT_EQ(get(*t, c.member), c.expected) << c.section;
        // The string form holds many members at once, so searching it also catches a nan or inf
        // that got into a member the case does not name.
        const std::string text = *get(*t, "DefineAsString").as<std::string>();
        EXPECT_EQ(text.find("nan"), std::string::npos) << c.section << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << c.section << text;
    }
    // Size reaches the interface through the string form's last field.
    const std::pair<const char*, const char*> sizes[] = {
        {"0", "0.25"}, {"0.005", "0.01"}, {"-1", "0.01"}, {"", "0.25"}, {"0.75", "0.75"}};
    // Zero means unset and gives the default 0.25, while a size that is negative or too small is
    // raised to the minimum 0.01. So 0 ends up larger than 0.005 does.
    for (const auto& [written, read] : sizes) {
        auto library = library_from(std::string("[Tool03]\nType=2\nSize=") + written + "\n");
        const std::string text = *get(*tool(*library, 3), "DefineAsString").as<std::string>();
        // Every field ends with \b, the last one too. The search starts at size - 2 to step over
        // that final \b and find the one before it: in "a\b0.25\b", 7 characters long, it starts
        // at index 5, finds index 1 and leaves "0.25\b".
        const std::string last = text.substr(text.rfind('\b', text.size() - 2) + 1);
        EXPECT_EQ(last, std::string(read) + "\b") << written;
    }
}

// The order matters: tool 5 is undefined before the write, so its section must be absent from the
// new file, and the second library must agree with the first on all 21 tools, including the
// undefined ones.
TEST_F(LibraryFile, WritesSixDigitsDeletesUndefinedToolsAndReadsBackTheSame) {
    auto library = library_from(
        "[ToolMaterials]\nToolMaterialCount=1\n[Material01]\nName=Carbide\nCategory=1\nFactor=1.5\n"
        "[Tool02]\nType=2\nRadius=1.23456789\nAngle=30\nExtra1=40\nStation=2\n"
        "[Tool05]\nType=4\nExtra1=0.125\nStation=5\n");
    // GetTool hands out the library's own tool and not a copy, which is why undefining it here
    // changes what WriteLibrary puts in the file.
    auto t5 = tool(*library, 5);
    ASSERT_EQ(call(*t5, "UndefineTool"), S_OK);
    // Set by hand, so that the zero read after the write can only come from WriteLibrary.
    put_property(*library, "Dirty", std::int32_t(1));
    ASSERT_EQ(call(*library, "WriteLibrary", {path("Out.INI")}), S_OK);
    EXPECT_EQ(get(*library, "Dirty"), Variant(std::int32_t(0)));
    // Writing under another name works like an export: the library stays tied to the file it was
    // read from.
    EXPECT_EQ(get(*library, "LibraryFileName"), Variant(path("Tools.INI")));
    const std::string text = read("Out.INI");
    // Numbers are written with six significant digits, so 1.23456789 becomes 1.23457, and lines
    // end in \r\n.
    EXPECT_NE(text.find("Radius=1.23457\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Tool05]"), std::string::npos);
    EXPECT_NE(text.find("ToolMaterialCount=1"), std::string::npos);

    auto again = create("TurnkitLibrary.TurnkitLibrary");
    ASSERT_EQ(call(*again, "ReadLibrary", {path("Out.INI")}), S_OK);
    // Tool 2 was first read with radius 1.23456789 and comes back as 1.23457. IsIdentical has to
    // accept that difference of about 0.000002, or no library with longer numbers would survive a
    // round trip.
    for (int n = 0; n < 21; ++n) EXPECT_EQ(call(*tool(*again, n), "IsIdentical", {tool(*library, n)}), S_OK) << n;
    EXPECT_EQ(get(*tool(*again, 2), "Radius"), Variant(1.23457));
    Variant material;
    // Names are matched without regard to case: the file says Carbide.
    ASSERT_EQ(call(*again, "GetMaterial", {"CARBIDE"}, &material), S_OK);
    EXPECT_EQ(get(*testing::object_of(material), "Category"), Variant(std::int16_t(1)));
    EXPECT_EQ(get(*testing::object_of(material), "Multiplier"), Variant(1.5));
}

TEST_F(LibraryFile, MaterialCategoryOtherThanCarbideReadsAsHss) {
    auto library = library_from("[ToolMaterials]\nToolMaterialCount=1\n[Material01]\nName=Odd\nCategory=2\n");
    Variant material;
    ASSERT_EQ(call(*library, "GetMaterial", {"odd"}, &material), S_OK);
    // Only category 1 is kept as carbide; 2 becomes 0 instead of being passed on to the caller.
    EXPECT_EQ(get(*testing::object_of(material), "Category"), Variant(std::int16_t(0)));
}

// A count one above the sections (a hand edit) costs only the missing
// material's values, never the tools.
TEST_F(LibraryFile, MissingMaterialSectionReadsAsTheDefaults) {
    auto library = library_from(
        "[ToolMaterials]\nToolMaterialCount=3\n[Material01]\nName=HSS\n[Material03]\nName=Carbide\nCategory=1\n"
        "[Tool01]\nType=3\nRadius=0.25\n");
    EXPECT_EQ(get(*library, "LibrarySize"), Variant(std::int16_t(21)));
    EXPECT_EQ(get(*tool(*library, 1), "Radius"), Variant(0.25));
    // Material03 is found although Material02 is missing, so the gap does not end the reading of
    // materials: the count decides how many sections are tried.
    for (const char* name : {"hss", "carbide", ""}) {
        Variant material;
        EXPECT_EQ(call(*library, "GetMaterial", {name}, &material), S_OK) << name;
    }
}

// The target folder does not exist, so the write fails. Dirty has to stay set, since it is what
// tells the caller that changes are still unsaved.
TEST_F(LibraryFile, FailedWriteKeepsTheLibraryDirty) {
    auto library = library_from("[Tool01]\nType=3\n");
    put_property(*library, "Dirty", std::int32_t(1));
    EXPECT_EQ(call(*library, "WriteLibrary", {path("no/such/folder/Tools.INI")}), E_FAIL);
    EXPECT_EQ(get(*library, "Dirty"), Variant(std::int32_t(1)));
}

// A set-up dialog that edits the working library and confirms or cancels.
class ScriptedDialog : public SetupDialog {
public:
    // These are static because the factory builds the dialog inside Setup and the test never holds
    // the instance. They keep their values between calls, so the test sets them before each run.
    static inline bool confirm = true;
    static inline bool change = false;
    // A copy of the latest request, which lets the test check its fields after Setup has returned.
    static inline SetupRequest seen;
    // Edits go to request.working, not to the library under test. Tool 4 is reported as selected
    // even when the dialog cancels, so the test can see that Setup ignores the selection in that
    // case.
    bool run(SetupRequest& request, std::int16_t* selected) override {
        seen = request;
        if (change) {
            Variant t;
            call(*request.working, "GetTool", {std::int16_t(4)}, &t);
            call(*testing::object_of(t), "DefineTool",
                 {std::int16_t(kButton), "HSS", "New", std::int16_t(4), std::int16_t(1), std::int16_t(0),
                  std::int32_t(0)});
        }
        *selected = 4;
        return confirm;
    }
};

// A plain function, because the installer takes its address; each call makes a new dialog that the
// caller owns.
std::unique_ptr<SetupDialog> make_scripted() { return std::make_unique<ScriptedDialog>(); }

TEST_F(LibraryFile, SetupRunsThroughTheInstalledDialog) {
    auto library = library_from("[Tool01]\nType=3\n");
    Variant selected;
    // No dialog installed: cancelled.
    ASSERT_EQ(call(*library, "Setup", {std::int16_t(1), std::int32_t(0)}, &selected), S_OK);
    // -999 is the selection reported for a cancelled set-up; it cannot be mistaken for a tool
    // number from 0 to 20.
    EXPECT_EQ(selected, Variant(std::int16_t(-999)));
    EXPECT_EQ(get(*library, "Dirty"), Variant(std::int32_t(0)));

    // The factory is installed for the server as a whole, not for this library, so the test
    // removes it again at its end.
    TurnkitSetSetupDialogFactory(&make_scripted);
    ScriptedDialog::confirm = false;
    ScriptedDialog::change = true;
    ASSERT_EQ(call(*library, "SetupEx", {std::int16_t(1), std::int32_t(0), 1.5, -2.0}, &selected), S_OK);
    EXPECT_EQ(selected, Variant(std::int16_t(-999)));
    // The dialog did define tool 4, but in the working library, which is dropped on cancel.
    EXPECT_EQ(get(*tool(*library, 4), "Valid"), Variant(std::int32_t(0)));
    EXPECT_TRUE(ScriptedDialog::seen.use_position);
    // The first of the two coordinates arrives as z.
    EXPECT_EQ(ScriptedDialog::seen.pos_z, 1.5);

    ScriptedDialog::confirm = true;
    ScriptedDialog::change = false;
    put_property(*library, "MaxStations", std::int32_t(12));
    ASSERT_EQ(call(*library, "Setup", {std::int16_t(1), std::int32_t(0)}, &selected), S_OK);
    EXPECT_EQ(selected, Variant(std::int16_t(4)));
    EXPECT_EQ(get(*library, "Dirty"), Variant(std::int32_t(1)));  // confirmed, even without a change
    EXPECT_EQ(ScriptedDialog::seen.max_stations, 12);
    // Plain Setup passes no position, and nothing of the earlier SetupEx position remains in the
    // new request.
    EXPECT_FALSE(ScriptedDialog::seen.use_position);

    ScriptedDialog::change = true;
    auto foreign = create("Turnkit.Turnkit");
    ASSERT_EQ(
        call(*library, "SetupEx2", {std::int16_t(1), std::int32_t(0), 0.0, 0.0, foreign, std::int32_t(0)}, &selected),
        S_OK);
    EXPECT_NE(ScriptedDialog::seen.foreign_tool, nullptr);
    // On confirm the working library's tools are taken over, so the name given in the dialog now
    // shows in the real library.
    EXPECT_EQ(get(*tool(*library, 4), "Name"), Variant("New"));
    TurnkitSetSetupDialogFactory(nullptr);
}

}  // namespace
}  // namespace turnkit
