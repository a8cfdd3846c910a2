// Reading a package descriptor: which sections are options, which keys are
// actions, the booleans and the verbs, all from files on disk.
#include <gtest/gtest.h>

#include <string>

#include "Kitwright/common/tests/temp_tree.h"
#include "Kitwright/package/descriptor_names.h"
#include "Kitwright/package/descriptor_reader.h"

namespace kitwright {
namespace {

using testing::TempTree;

// A section counts as an option when its name is "OPTION", in either case, with a digit right
// after it. Letters may follow the digit, so "Option3b" passes, while "OPTIONX" and the bare word
// fail for want of one. "XOPTION1" shows that the prefix must stand at the very start.
TEST(DescriptorNames, NumberedSectionsAndKeys) {
    struct Case {
        const char* name;
        bool option;
    } cases[] = {{"OPTION1", true}, {"option7", true},   {"Option3b", true}, {"OPTIONX", false},
                 {"OPTION", false}, {"XOPTION1", false}, {"Options", false}};
    for (const Case& c : cases) EXPECT_EQ(is_option_section(c.name), c.option) << c.name;
    // Action keys follow the same pattern: "Actions" has the prefix but an "s" where the digit
    // belongs.
    EXPECT_TRUE(is_action_key("action10"));
    EXPECT_FALSE(is_action_key("Actions"));
}

// The two checks differ on separators: a config name is a single path component, so "a/b" fails,
// while a relative name may run through subfolders.
TEST(DescriptorNames, ConfigNamesAndRelativeNames) {
    for (const char* good : {"ORVALO", "1234-A", "Orvalo 6000"}) EXPECT_TRUE(is_valid_config_name(good)) << good;
    // Besides the empty string and the two dot names, these hold a separator of either kind, a
    // drive colon, a wildcard and a control character.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:", "x*", "a\tb"}) {
        EXPECT_FALSE(is_valid_config_name(bad)) << bad;
    }
    // "..x" is accepted because a component is refused only when it is exactly "..", not when it
    // merely begins with two dots.
    for (const char* good : {"Machine.mcf", "Options\\A.opt", "Options/sub/B.opt", "..x"}) {
        EXPECT_TRUE(is_safe_relative_name(good)) << good;
    }
    // A ".." component is refused at the start, in the middle and at the end, and with either
    // slash. Rooted and drive paths are refused too, since they would leave the package folder.
    for (const char* bad : {"", "/etc/passwd", "\\x", "..\\up.ini", "Options/../../x", "C:\\x", "a/.."}) {
        EXPECT_FALSE(is_safe_relative_name(bad)) << bad;
    }
}

// The number's prefix sets its base, so three spellings agree: 0x300 is 3*256, octal 01400 is
// 512+4*64, and both equal decimal 768. Text that is no number, a missing section and a missing
// file read as 0, so a caller can't tell these apart.
TEST(DescriptorVersion, ReadAsLongWithBase) {
    TempTree tree;
    struct Case {
        const char* text;
        long version;
    } cases[] = {{"[MCI]\r\nVersion=0x300\r\n", 768}, {"[MCI]\r\nVersion=768\r\n", 768},
                 {"[MCI]\r\nVersion=01400\r\n", 768}, {"[mci]\r\nversion=0X300\r\n", 768},
                 {"[MCI]\r\nVersion=abc\r\n", 0},     {"[Other]\r\n", 0}};
    for (const Case& c : cases) {
        const std::string file = tree.write("v.mci", c.text);
        EXPECT_EQ(read_descriptor_version(file), c.version) << c.text;
    }
    EXPECT_EQ(read_descriptor_version(tree.path("missing.mci")), 0);
}

// The order is that of the file, not of the numbers: 7, 3B, 1. Sections in between that are no
// options are left out, and names come back in upper case whatever the file holds.
TEST(DescriptorReader, OptionSectionsInFileOrderUpperCased) {
    TempTree tree;
    const std::string file =
        tree.write("m.mci", "[Settings]\nSN=1\n[option7]\n[OPTIONX]\n[Option3b]\n[OPTION1]\n[MCI]\n");
    EXPECT_EQ(list_option_sections(file), (std::vector<std::string>{"OPTION7", "OPTION3B", "OPTION1"}));
}

TEST(DescriptorReader, IncludeAndSilentBooleans) {
    TempTree tree;
    struct Case {
        const char* value;  // null: key missing
        bool included;
    } cases[] = {{nullptr, true}, {"", true},    {"Y", true},      {"yes", true}, {"T", true}, {"1", true},
                 {"N", false},    {"no", false}, {"False", false}, {"0", false},  {"7", true}, {"abc", false}};
    // One value is written to both keys, so each row tests Include and Silent together. A number
    // is true unless it is zero, as "7" shows, and a word that is neither yes nor true, such as
    // "abc", is false.
    for (const Case& c : cases) {
        std::string text = "[Option1]\nName=A\n";
        if (c.value) text += std::string("Include=") + c.value + "\nSilent=" + c.value + "\n";
        const std::string file = tree.write("b.mci", text);
        // The file says "[Option1]" and the caller asks for "OPTION1", the form
        // list_option_sections returns, so the lookup has to ignore case.
        EXPECT_EQ(option_included(file, "OPTION1"), c.included) << (c.value ? c.value : "(missing)");
        // An empty value keeps each default: included, not silent.
        const bool silent = c.value && *c.value && c.included;
        EXPECT_EQ(read_descriptor_option(file, "OPTION1").silent, silent) << (c.value ? c.value : "-");
    }
}

// Six keys look like actions and four are kept. FROB is no known verb, and of the two MAKE_DEFAULT
// lines, which differ in the trailing comma, one is kept. ACTION10 comes out before Action2
// because the order is that of the file.
TEST(DescriptorReader, ActionsInFileOrderKnownVerbsOnly) {
    TempTree tree;
    const std::string file = tree.write("a.mci",
                                        "[Option1]\r\n"
                                        "Name=Base\r\nDesc=The base\r\nInstallDesc=Installs\r\n"
                                        "ACTION10=copy_sn,Machine.mcf\r\n"
                                        "Action2=INIAPP,Settings,Units,1\r\n"
                                        "Action3=FROB,x\r\n"
                                        "Action4=MAKE_DEFAULT\r\n"
                                        "action5=Make_Default,\r\n"
                                        "Other=COPY,x\r\n"
                                        "Action6=COPY,a,,b\r\n");
    const DescriptorOption option = read_descriptor_option(file, "OPTION1");
    EXPECT_EQ(option.name, "Base");
    EXPECT_EQ(option.desc, "The base");
    EXPECT_EQ(option.install_desc, "Installs");
    ASSERT_EQ(option.actions.size(), 4u);
    EXPECT_EQ(option.actions[0].verb, kVerbCopySn);
    EXPECT_EQ(option.actions[0].arguments, "Machine.mcf");
    EXPECT_EQ(option.actions[1].verb, kVerbIniApp);
    EXPECT_EQ(option.actions[1].arguments, "Settings,Units,1");
    EXPECT_EQ(option.actions[2].verb, kVerbMakeDefault);
    EXPECT_EQ(option.actions[2].arguments, "");
    // Only the first comma parts the verb from its arguments. The rest stays one string, so the
    // empty middle field of "a,,b" survives for the verb's own handling.
    EXPECT_EQ(option.actions[3].arguments, "a,,b");
}

// The 600 filler names run to more than 13,000 characters, so a section list cut off at a fixed
// size would lose the one real option at the end. The fillers start with "Option" but have "W"
// where a digit is needed.
TEST(DescriptorReader, LongSectionListIsReadWhole) {
    TempTree tree;
    std::string text;
    for (int i = 1; i <= 600; ++i) text += "[OptionWithALongName" + std::to_string(i) + "]\n";
    text += "[Option999]\nName=Last\n";
    const std::string file = tree.write("long.mci", text);
    const auto sections = list_option_sections(file);
    ASSERT_EQ(sections.size(), 1u);  // only the last is "OPTION" + number
    EXPECT_EQ(sections[0], "OPTION999");
}

// Codes start at 1. Code 0 and a code past the table both give the text "Unknown" instead of a
// null pointer, so a name can be printed without a check.
TEST(InstallVerbs, NamesAndCodesRoundTrip) {
    for (int code = 1; code < kInstallVerbCount; ++code) {
        EXPECT_EQ(lookup_install_verb(install_verb_name(code)), code);
    }
    EXPECT_STREQ(install_verb_name(0), "Unknown");
    EXPECT_STREQ(install_verb_name(10), "Unknown");
    EXPECT_EQ(lookup_install_verb("copy_template"), kVerbCopyTemplate);
    // A verb must match as a whole: "COPYX" begins with a known verb and still gives kVerbNone.
    EXPECT_EQ(lookup_install_verb("COPYX"), kVerbNone);
}

}  // namespace
}  // namespace kitwright
