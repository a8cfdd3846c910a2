/*
 * Loads code tables from text and from files and checks what a lookup makes of a letter and a
 * number. The fixture parses one sample table before each test. A number is first brought into its
 * integer code form; the lookup then takes that code and gives back an action, while the code,
 * flags and text are changed through references. The remaining tests cover malformed text, the
 * limit on entries per letter, file names in other letter cases and the optional overlay file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/kernel/parse/code_table.h"
#include "control/kernel/core/interp_errors.h"

namespace {

// A table in the writer's layout, with a few hand-written extras.
const char* const kTable = R"(Lines before the first brace are ignored.
{
Comments: "(;"
{
	'G'
	(0 '\128' 0)
	(1 '\128' 1)
	(54.1 '\142' 7)
	(4 '\129' 4)
	(5 '' 133)
	(6 '\1' 0x90) (3)
}
{
	'x'
	( (0) )
}
{
	'M'
	(* '\205' 0)
	(3 '\161' 10)
	(98 '\160' 2) (0x2)
	(99 '\205' 0 "X1Y1")
}
{
	'N'
	(* '\205' 0)
}
{
	'Y'
	(* '\192' 3)
}
{
	'Z'
	(* '' 90)
}
}
)";

class CodeTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(load_code_table_text(table, kTable), 0); }

    // Clears flags and text first, so that a test sees only what this lookup gave. The code goes
    // in as the number searched for and may come back replaced by the entry's own.
    uint8_t lookup(char letter, int32_t& code) {
        flags = 0;
        text = nullptr;
        return code_table_lookup(&table, letter, code, flags, text);
    }

    CodeTable table;
    uint32_t flags = 0;
    const char* text = nullptr;
};

TEST_F(CodeTableTest, CodeFormOfNumbers) {
    struct Case {
        double number;
        int32_t code;
    };
    // A whole number keeps its value. One with a fraction is multiplied by 100 and keeps one
    // decimal, so 54.1 and 54.15 both give 5410. A negative number loses its fraction, and numbers
    // too large for the type stop at its limits.
    const Case cases[] = {{54, 54},   {54.1, 5410}, {54.15, 5410},      {-54.1, -54},       {0, 0},
                          {1.5, 150}, {98, 98},     {1e300, INT32_MAX}, {-1e300, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(code_form(c.number), c.code) << c.number;
}

TEST_F(CodeTableTest, FindsEntriesByCodeAndReportsUnknownOnes) {
    EXPECT_EQ(table.comment, "(;");
    // The table text says 54.1, and the entry is found under 5410. Its last value, 7, then
    // replaces the code.
    int32_t code = code_form(54.1);
    EXPECT_EQ(lookup('G', code), 142);
    EXPECT_EQ(code, 7);
    // An unknown code leaves what an earlier table's lookup gave alone,
    // whether the code is small or large.
    for (int32_t unknown : {2, 5411}) {
        code = unknown;
        flags = 7;
        text = "kept";
        // Called directly, because the fixture's lookup would clear the flags and text that have
        // to survive here.
        EXPECT_EQ(code_table_lookup(&table, 'G', code, flags, text), ACTION_CODE_UNDEFINED) << unknown;
        EXPECT_EQ(code, unknown);
        EXPECT_EQ(flags, 7u);
        EXPECT_STREQ(text, "kept");
    }
    code = 1;
    EXPECT_EQ(lookup('Q', code), ACTION_LETTER_UNDEFINED);
    // A character above 127 is negative where char is signed, so it must not be used as a table
    // index as it stands.
    EXPECT_EQ(lookup(static_cast<char>(0xC4), code), ACTION_LETTER_UNDEFINED);
}

TEST_F(CodeTableTest, ActionCharactersDecideActionAndCode) {
    int32_t code = 4;  // backslash and a number
    EXPECT_EQ(lookup('G', code), 129);
    EXPECT_EQ(code, 4);
    code = 5;  // two single quotes: the value is the action, the code stays
    EXPECT_EQ(lookup('G', code), 133);
    EXPECT_EQ(code, 5);
    code = 6;  // action character 1: the value is the action, the code becomes 1
    EXPECT_EQ(lookup('G', code), 0x90);
    EXPECT_EQ(code, 1);
    // The flags come from the second pair of brackets in the entry, (3).
    EXPECT_EQ(flags, 3u);
}

TEST_F(CodeTableTest, AsteriskEntriesAnswerForUnlistedCodes) {
    int32_t code = 3;
    EXPECT_EQ(lookup('M', code), 161);
    EXPECT_EQ(code, 10);
    code = 98;
    EXPECT_EQ(lookup('M', code), 160);
    EXPECT_EQ(flags, 2u);
    // 77 is not listed under M, so the asterisk entry answers; 3 and 98 above were listed and took
    // precedence over it.
    code = 77;
    EXPECT_EQ(lookup('M', code), ACTION_IGNORE);
    code = 12345;  // the only entry, taken whatever the code
    EXPECT_EQ(lookup('N', code), ACTION_IGNORE);
}

TEST_F(CodeTableTest, AnAsteriskAloneGivesItsCodeOrKeepsTheWords) {
    struct Case {
        char letter;
        int32_t code, action, codeAfter;
    };
    // The Y entry names an action character, so its value 3 becomes the code. The Z entry has
    // empty quotes, so its value 90 is the action and the code stays. Small, large and negative
    // codes are treated alike.
    const Case cases[] = {{'Y', 50, 192, 3},  {'Y', 550, 192, 3},  {'Y', -5050, 192, 3},
                          {'Z', 50, 90, 50}, {'Z', 550, 90, 550}, {'Z', -5050, 90, -5050}};
    for (const Case& c : cases) {
        int32_t code = c.code;
        EXPECT_EQ(lookup(c.letter, code), c.action) << c.letter << c.code;
        EXPECT_EQ(code, c.codeAfter) << c.letter << c.code;
    }
}

TEST_F(CodeTableTest, LetterLevelLinesAndExpansionTexts) {
    int32_t code = 77;
    // The x group has one nested entry and no action of its own, so the letter itself is returned
    // as the action.
    EXPECT_EQ(lookup('X', code), 'X') << "the group's letter is stored upper-case";
    EXPECT_EQ(code, 77);
    EXPECT_TRUE(flags & CODE_NO_NUMBER);
    EXPECT_EQ(lookup('x', code), 'X') << "lookups ignore case";

    code = 99;
    lookup('M', code);
    EXPECT_TRUE(flags & CODE_HAS_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "X1Y1");
}

TEST(CodeTableFileTest, MalformedFilesAreRejected) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"no brace", "Comments: \"(\"\n", IERR_CODE_FILE_INVALID},
        {"no comment quotes", "{\nComments: (\n{\n'G'\n}\n}\n", IERR_CODE_FILE_INVALID},
        {"group without letter", "{\nComments: \"(\"\n{\nG\n(0 '\\128' 0)\n}\n}\n", IERR_CODE_FILE_INVALID},
        {"ends inside a group", "{\nComments: \"(\"\n{\n'G'\n(0 '\\128' 0)\n", IERR_CODE_FILE_INVALID},
        {"empty file", "", IERR_CODE_FILE_INVALID},
        // What the configuration writer makes of a table with only comment characters.
        {"only comments and braces", "{\r\nComments: \"(;\"\r\n}\r\n", 0},
        {"no final brace after a group", "{\nComments: \"\"\n{\n'G'\n(0 '\\128' 0)\n}\n", 0},
    };
    for (const Case& c : cases) {
        CodeTable table;
        EXPECT_EQ(load_code_table_text(table, c.text), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_TRUE(table.comment.empty()) << c.name << ": a failed load leaves nothing";
        }
    }
}

TEST(CodeTableFileTest, MoreThan127EntriesForOneLetterAreRejected) {
    std::string text = "{\nComments: \"(\"\n{\n'G'\n";
    // Codes 0 to 127 make 128 entries, one more than a letter may have.
    for (int i = 0; i < 128; ++i) text += "(" + std::to_string(i) + " '\\128' 0)\n";
    text += "}\n}\n";
    CodeTable table;
    EXPECT_EQ(load_code_table_text(table, text), IERR_CODE_FILE_INVALID);
}

TEST(CodeTableFileTest, FilesAreFoundWithoutRegardToCase) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("code_table_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "machine.cod") << kTable; }
    int result = -1;
    // The file on disk is machine.cod, so a plain open would miss it on a file system that tells
    // upper and lower case apart.
    auto table = code_table_open((dir / "Machine.COD").string(), result);
    EXPECT_EQ(result, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->comment, "(;");
    // Takes the pointer by reference and leaves it null, so it cannot be used again by mistake.
    code_table_free(table);
    EXPECT_EQ(table, nullptr);

    EXPECT_EQ(code_table_open((dir / "Custom.cod").string(), result), nullptr);
    EXPECT_EQ(result, IERR_CODE_FILE_OPEN);
    std::filesystem::remove_all(dir);
}

TEST(CodeTableFileTest, OverlayFailuresOtherThanAMissingFileAreReported) {
    const auto dir = std::filesystem::temp_directory_path() / ("code_table_overlay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / kCustomCodeFile).string();
    std::vector<std::string> reports;
    const auto report = [&](const char* text) { reports.emplace_back(text); };

    EXPECT_EQ(code_table_open_overlay(path, report), nullptr);
    EXPECT_TRUE(reports.empty()) << "no Custom.cod is normal";

    { std::ofstream(path) << "{\nComments: \"(\"\n{\n'G'\n(1 '\\129' 1)\n"; }
    // The text ends inside the G group. The file exists but cannot be loaded, so unlike a missing
    // one it gives a report as well as null.
    EXPECT_EQ(code_table_open_overlay(path, report), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Error loading Custom.cod file.");

    { std::ofstream(path) << "{\r\nComments: \"\"\r\n}\r\n"; }
    EXPECT_NE(code_table_open_overlay(path, report), nullptr) << "only braces: an empty overlay";
    // Still the one report from the broken file: the empty overlay added none.
    EXPECT_EQ(reports.size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
