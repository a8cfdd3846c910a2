/*
 * Checks how one option is read from its file, how script text is taken from the comment lines of
 * a section, and how the COM-style object hands both out. Most tests write a small option file,
 * load it into an option and compare the fields. Script text is not among the loaded fields: it is
 * read from the option's file when asked for, so the temporary folder has to outlive the option.
 */
#include "MivoCfg/options/option.h"

#include <gtest/gtest.h>

#include "MivoCfg/objects/option_obj.h"
#include "MivoCfg/options/script_text.h"
#include "MivoCfg/server/server_module.h"
#include "MivoCfg/tests/temp_folder.h"

namespace mivocfg {
namespace {

using testing::TempFolder;

CTKOption loaded_option(const TempFolder& folder, const std::string& text) {
    CTKOption option;
    option.Init("Probe", 1);
    option.option_file_name = folder.write("Options/Probe.MOP", text);
    EXPECT_EQ(option.Load(), 1);
    return option;
}

TEST(CfgOptionFile, ReadsInfoAndDependencies) {
    TempFolder folder;
    // A value is trimmed as a whole and only then split at commas. Blanks inside a list therefore
    // stay, and group " Probe" does not match probe. An empty item before a comma is kept, but an
    // empty value gives an empty list. LoadOrder=7a reads as 7, the digits before the first other
    // character.
    const CTKOption option = loaded_option(folder,
                                           "[Info]\n"
                                           "FriendlyName=  Tool probe \n"
                                           "Platform= NM\n"
                                           "Group=Tools, Probe\n"
                                           "Files=,probe.cfg\n"
                                           "Flags=0x6\n"
                                           "LoadOrder=7a\n"
                                           "OptDLL=probe.dll\n"
                                           "[Dependencies]\n"
                                           "LoadAfter=Axis3,Spindle\n"
                                           "Requires=\n"
                                           "RequiredGroups= Axis \n");
    EXPECT_EQ(option.friendly_name, "Tool probe");
    EXPECT_EQ(option.internal_name, "Tool probe");  // no InternalName: the friendly name
    EXPECT_EQ(option.platform, "NM");
    EXPECT_EQ(option.groups, (std::vector<std::string>{"Tools", " Probe"}));
    EXPECT_EQ(option.InGroup("probe"), 0);
    EXPECT_EQ(option.InGroup("TOOLS"), 1);
    EXPECT_EQ(option.files, (std::vector<std::string>{"", "probe.cfg"}));
    EXPECT_EQ(option.flags, 6);
    EXPECT_EQ(option.load_order, 7);
    EXPECT_EQ(option.option_dll, "probe.dll");
    EXPECT_EQ(option.load_after, (std::vector<std::string>{"Axis3", "Spindle"}));
    EXPECT_TRUE(option.requirements.empty());
    EXPECT_EQ(option.required_groups, std::vector<std::string>{"Axis"});
}

TEST(CfgOptionFile, FlagsAreABitPatternWithItsTopBitCarried) {
    TempFolder folder;
    const struct {
        // The text is read as 32 bits and then taken as signed: 0xFFFFFFF9 is 7 below 2^32 and
        // becomes -7. A leading 0 means octal, so 010 is 8.
        const char* flags;
        std::int32_t expected;
    } cases[] = {{"0x80000000", INT32_MIN}, {"0xFFFFFFF9", -7}, {"4294967295", -1}, {"-1", -1}, {"010", 8}};
    for (const auto& c : cases) {
        const CTKOption option = loaded_option(folder, std::string("[Info]\nFlags=") + c.flags + "\n");
        EXPECT_EQ(option.flags, c.expected) << c.flags;
    }
    // Only the top bit is set, so neither flag may show. Clamping the number to the largest
    // positive value instead would set all lower bits and switch on both.
    const CTKOption top = loaded_option(folder, "[Info]\nFlags=0x80000000\n");
    EXPECT_FALSE(top.flags & (CTKOption::kAlwaysEnabled | CTKOption::kPermanent));
}

TEST(CfgOptionFile, KeepsItsNamesWhenTheFileGivesNone) {
    TempFolder folder;
    // A LoadOrder that is no number counts as 0, whereas a missing one gives the default of 50
    // checked below.
    EXPECT_EQ(loaded_option(folder, "[Info]\nLoadOrder=x\n").load_order, 0);
    const CTKOption unnamed = loaded_option(folder, "[Info]\nPlatform=NM\n");
    EXPECT_EQ(unnamed.friendly_name, "Probe");
    EXPECT_EQ(unnamed.internal_name, "Probe");
    EXPECT_EQ(unnamed.load_order, 50);
    EXPECT_EQ(loaded_option(folder, "[Info]\nInternalName= probe_v2\n").internal_name, "probe_v2");

    // A missing file makes Load return 0 and leaves the name given to Init in place.
    CTKOption missing;
    missing.Init("Gone", 0);
    missing.option_file_name = folder / "Gone.mop";
    EXPECT_EQ(missing.Load(), 0);
    EXPECT_EQ(missing.friendly_name, "Gone");
}

struct ScriptCase {
    const char* line;
    const char* text;
};

TEST(CfgOptionScript, TakesTheScriptFromCommentLines) {
    // The first semicolon and the blanks after it are dropped, and a second semicolon marks a
    // comment that is not script. A single apostrophe starts a remark, even inside a string, so
    // script text has to double it: it''s becomes it's. Blanks before a remark stay.
    const ScriptCase cases[] = {
        {";  INI.SetValue \"A\", 1 ' remark", "INI.SetValue \"A\", 1 "},
        {";; a comment of the file", ""},
        {";  ' a script comment", ""},
        {"; x = \"it''s\"", "x = \"it's\""},
        {";''' y", "' y"},
        {";   ", ""},
        {";Dim a", "Dim a"},
    };
    for (const ScriptCase& c : cases) EXPECT_EQ(script_line(c.line), c.text) << c.line;

    TempFolder folder;
    CTKOption option;
    option.option_file_name = folder.write("a.mop",
                                           "[Install]\n"
                                           "key=value\n"
                                           ";first\n"
                                           ";;skipped\n"
                                           ";second 'remark\n"
                                           "[Final]\n"
                                           ";last\n");
    // The old text must be replaced, not added to. Without a section name Install is read, and
    // section names match without case.
    std::string script = "old";
    EXPECT_NE(option.GetScript(script), 0);
    EXPECT_EQ(script, "first\nsecond \n");
    EXPECT_NE(option.GetScript(script, "final"), 0);
    EXPECT_EQ(script, "last\n");
    EXPECT_EQ(option.GetScript(script, "Missing"), 0);
    EXPECT_EQ(script, "");

    // A file that cannot be read leaves the text alone, unlike a missing section, which empties
    // it.
    script = "untouched";
    EXPECT_EQ(ReadScriptFile(folder / "none.mop", script, "Install"), 0);
    EXPECT_EQ(script, "untouched");
}

TEST(CfgOptionObject, HandsOutItsFieldsAndEmptyTextOutsideLists) {
    TempFolder folder;
    auto object = server_module().make<CTKOptionObj>();
    object->option() = loaded_option(folder,
                                     "[Info]\nFlags=6\nGroup=Platform\n[Dependencies]\nLoadAfter=A\n"
                                     "[Install]\n;go\n");
    std::int16_t count = 0;
    object->get_LoadAfterCount(&count);
    EXPECT_EQ(count, 1);
    std::string text = "x";
    // One entry means that only index 0 is valid. Text getters answer other indexes with empty
    // text, so the previous value must not survive.
    object->get_LoadAfter(1, &text);
    EXPECT_EQ(text, "");
    object->get_LoadAfter(-1, &text);
    EXPECT_EQ(text, "");
    object->get_InstallScript(&text);
    EXPECT_EQ(text, "go\n");
    std::int32_t flag = 0;
    // Flags=6 sets the bits of both flags.
    object->get_Permanent(&flag);
    EXPECT_EQ(flag, 1);
    object->get_AlwaysEnabled(&flag);
    EXPECT_EQ(flag, 1);
    object->InGroup("PLATFORM", &flag);
    // The object answers true as -1, while InGroup of the option itself gives 1.
    EXPECT_EQ(flag, -1);
    // The number is stored as given and not reduced to 0 or 1.
    object->put_Enabled(7);
    object->get_Enabled(&flag);
    EXPECT_EQ(flag, 7);
}

}  // namespace
}  // namespace mivocfg
