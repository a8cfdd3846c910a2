// The code-table writer, called by name as the option script calls it, and
// its file read back by the kernel's code-table reader.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MivoCfg/tests/renderer_fixture.h"
#include "control/kernel/parse/code_table.h"

namespace mivocfg {
namespace {

using namespace platform::com;
using testing::call_by_name;
using testing::Outcome;
using testing::TempFolder;

// Builds code tables through a MivoCustomCOD object and checks the file it writes, first as exact
// bytes and then through the kernel's own reader. Entries and comment characters gather in the
// object until WriteFile puts them out, and they stay there afterwards. Each test gets a new
// object and a temporary folder, so nothing carries over between them.
class CfgCustomCod : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so the helpers can dereference
    // cod without checking it.
    void SetUp() override { ASSERT_EQ(create_instance("MivoCfg.MivoCustomCOD", &cod), S_OK); }
    void add(const char* member, const std::vector<Variant>& args) {
        EXPECT_EQ(call_by_name(*cod, member, args).hr, S_OK);
    }
    void comment(const char* chars) { EXPECT_EQ(call_by_name(*cod, "CommentChars", {chars}, kPropertyPut).hr, S_OK); }
    Outcome write(const std::string& file) { return call_by_name(*cod, "WriteFile", {file}); }

    TempFolder folder;
    std::shared_ptr<IDispatch> cod;
};

TEST_F(CfgCustomCod, WritesTheTableByteForByte) {
    comment("(;");
    add("AddEntry", {"M", "08"});
    add("AddEntry", {"M", "09"});
    const Outcome outcome = write(folder / "Custom.cod");
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, Variant(std::int32_t{-1}));
    // Both entries share one block under 'M'. The outer braces enclose the comment line and the
    // letter blocks, and each line ends in CR LF.
    EXPECT_EQ(folder.read("Custom.cod"), "{\r\nComments: \"(;\"\r\n{\r\n\t'M'\r\n\t08\r\n\t09\r\n}\r\n}\r\n");
    EXPECT_EQ(call_by_name(*cod, "CommentChars", {}).result, Variant("(;"));

    // Writing keeps the contents: a second file is the same.
    EXPECT_EQ(write(folder / "again.cod").hr, S_OK);
    EXPECT_EQ(folder.read("again.cod"), folder.read("Custom.cod"));
}

TEST_F(CfgCustomCod, FilesEntriesUnderTheirUpperCaseLetterInCallOrder) {
    add("AddEntry", {"Txx", "(1 'T' 1)"});
    add("AddMacroEntry", {"G", "65", "P9000"});
    add("AddEntry", {"Mxx", "first"});
    add("AddEntry", {"m", "second"});
    add("AddEntry", {"", "lost"});  // no letter: filed nowhere
    ASSERT_EQ(write(folder / "Custom.cod").hr, S_OK);
    // Blocks come out in letter order, although T was added first; inside M the call order holds.
    // Only the first character of "Txx" picks the block. A macro name is quoted behind its code,
    // and the Comments line is written even with no characters set.
    EXPECT_EQ(folder.read("Custom.cod"),
              "{\r\nComments: \"\"\r\n"
              "{\r\n\t'G'\r\n\t65 \"P9000\"\r\n}\r\n"
              "{\r\n\t'M'\r\n\tfirst\r\n\tsecond\r\n}\r\n"
              "{\r\n\t'T'\r\n\t(1 'T' 1)\r\n}\r\n}\r\n");
}

TEST_F(CfgCustomCod, NothingToWriteOrNoWayToWriteLeavesTheOldTable) {
    const std::string old_table = folder.write("Custom.cod", "{\nComments: \"%\"\n}\n");
    // An entry without a letter adds nothing, so there is no table to write: WriteFile answers
    // S_FALSE, its result is still -1, and the file is not touched.
    add("AddEntry", {"", "(1 'G' 1)"});
    const Outcome empty = write(old_table);
    EXPECT_EQ(empty.hr, S_FALSE);
    EXPECT_EQ(empty.result, Variant(std::int32_t{-1}));
    EXPECT_EQ(folder.read("Custom.cod"), "{\nComments: \"%\"\n}\n");

    // Comment characters alone are enough to make a table, so from here WriteFile really tries to
    // write and can fail.
    comment(";");
    const Outcome no_folder = write(folder / "missing/Custom.cod");
    EXPECT_EQ(no_folder.hr, E_FAIL);
    EXPECT_EQ(no_folder.result, Variant(std::int32_t{0}));

    ASSERT_EQ(::chmod(old_table.c_str(), 0444), 0);  // cannot be replaced
    const Outcome refused = write(old_table);
    EXPECT_EQ(refused.hr, E_FAIL);
    EXPECT_EQ(refused.result, Variant(std::int32_t{0}));
    EXPECT_EQ(folder.read("Custom.cod"), "{\nComments: \"%\"\n}\n");
}

TEST_F(CfgCustomCod, TheKernelReadsWhatWasWritten) {
    comment("(;");
    add("AddEntry", {"M", "(8 'M' 8)"});
    add("AddEntry", {"m", "(9 'M' 9)"});
    add("AddMacroEntry", {"G", "(65 '\\129' 65)", "P9000"});
    add("AddEntry", {"G", "(54.1 '' 133)"});
    ASSERT_EQ(write(folder / "Custom.cod").hr, S_OK);

    CodeTable table;
    ASSERT_EQ(load_code_table_file(table, folder.path() / "Custom.cod"), 0);
    EXPECT_EQ(table.comment, "(;");
    struct Lookup {
        char letter;
        std::int32_t code;
        std::uint8_t action;
        std::int32_t code_after;
        const char* text;  // nullptr: none
    };
    // The quoted part is the action: plain 'M', or 129 from the escaped number. Where the quotes
    // are empty, the number behind them is the action, here 133, and the code stays as it was. A
    // code with a decimal point is looked up in hundredths, 54.1 as 5410. An unknown code under a
    // known letter gives a different action from a letter that has no block.
    const Lookup lookups[] = {
        {'M', 8, 'M', 8, nullptr},
        {'m', 9, 'M', 9, nullptr},
        {'G', 65, 129, 65, "P9000"},
        {'G', 5410, 133, 5410, nullptr},
        {'G', 66, ACTION_CODE_UNDEFINED, 66, nullptr},
        {'X', 1, ACTION_LETTER_UNDEFINED, 1, nullptr},
    };
    for (const Lookup& l : lookups) {
        // The lookup reports through these three variables, so each row starts with its own
        // copies, and the code is compared again after the call.
        std::int32_t code = l.code;
        std::uint32_t flags = 0;
        const char* text = nullptr;
        EXPECT_EQ(code_table_lookup(&table, l.letter, code, flags, text), l.action) << l.letter << l.code;
        EXPECT_EQ(code, l.code_after) << l.letter << l.code;
        EXPECT_EQ(text ? std::string(text) : "(none)", l.text ? l.text : "(none)") << l.letter << l.code;
        EXPECT_EQ((flags & CODE_HAS_TEXT) != 0, l.text != nullptr) << l.letter << l.code;
    }
}

}  // namespace
}  // namespace mivocfg
