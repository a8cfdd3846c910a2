// The interpreter's message rows: built in as GBK, replaced from files, and
// formatted with the program path.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {
namespace {

// The message rows are shared state that outlives a test, so the built-in rows are put back both
// before and after each one. LoadMessageFiles is given only an extension and finds InterpreterInfo
// and SyntaxCheckInfo files in the working directory, so each test runs inside a folder of its
// own. The loading tests write files there, load them, and read the rows back raw or formatted
// with a program path.
class MessageTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("nolvex_messages_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        RestoreBuiltInMessages();
    }
    void TearDown() override {
        // Leave the folder before deleting it, or the process would be left in a working directory
        // that no longer exists.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        RestoreBuiltInMessages();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    std::filesystem::path previous, folder;
};

TEST_F(MessageTablesTest, BuiltInRowsAreGbk) {
    // "译码错误01: NC文件。", "译码错误13: 子程序调用嵌套层数超过设定层数。" and
    // "译码错误15: 复合固定循环的切削深度指定为零，编辑修改" in GBK.
    EXPECT_STREQ(InterpreterMessage(1),
                 "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3"
                 "01: NC\xce\xc4\xbc\xfe\xa1\xa3");
    EXPECT_STREQ(InterpreterMessage(13),
                 "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3"
                 "13: \xd7\xd3\xb3\xcc\xd0\xf2\xb5\xf7\xd3\xc3\xc7\xb6\xcc\xd7"
                 "\xb2\xe3\xca\xfd\xb3\xac\xb9\xfd\xc9\xe8\xb6\xa8\xb2\xe3\xca\xfd\xa1\xa3");
    EXPECT_STREQ(InterpreterMessage(15),
                 "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3"
                 "15: \xb8\xb4\xba\xcf\xb9\xcc\xb6\xa8\xd1\xad\xbb\xb7\xb5\xc4"
                 "\xc7\xd0\xcf\xf7\xc9\xee\xb6\xc8\xd6\xb8\xb6\xa8\xce\xaa\xc1\xe3\xa3\xac\xb1\xe0\xbc\xad\xd0\xde"
                 "\xb8\xc4");
    // A row without a built-in text reads as an empty string, not as null.
    EXPECT_STREQ(InterpreterMessage(0), "");
    EXPECT_STREQ(InterpreterMessage(16), "");
    EXPECT_STREQ(InterpreterMessage(50), "");
}

TEST_F(MessageTablesTest, FileLinesReplaceRowsAndKeepTheRest) {
    write("InterpreterInfo.en", "zero\r\nNo program %s\r\nsecond %d %s\r\n");
    std::string checker;
    for (int k = 0; k < 400; ++k) checker += "check " + std::to_string(k) + "\n";
    write("SyntaxCheckInfo.en", checker);
    LoadMessageFiles("en");
    // The line end stays part of the row, CR included, and comes out again in the formatted text.
    EXPECT_STREQ(InterpreterMessage(0), "zero\r\n");
    EXPECT_STREQ(InterpreterMessage(1), "No program %s\r\n");
    EXPECT_EQ(FormatInterpreterMessage(1, "/p/a.nc"), "No program /p/a.nc\r\n");
    EXPECT_EQ(FormatInterpreterMessage(2, "/p/a.nc"), "second %d /p/a.nc\r\n") << "only the first %s is the path";
    // The file has three lines, rows 0 to 2, so row 3 keeps its built-in text.
    EXPECT_EQ(std::string(InterpreterMessage(3)).substr(0, 8), "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3");
    EXPECT_STREQ(CheckerMessage(341), "check 341\n");
}

TEST_F(MessageTablesTest, LongLinesRunIntoTheNextRow) {
    write("InterpreterInfo.en", std::string(300, 'a') + "\nnext\n");
    LoadMessageFiles("en");
    // A row holds 255 characters: the other 45 and the line end take row 1, which pushes "next" to
    // row 2.
    EXPECT_EQ(std::string(InterpreterMessage(0)), std::string(255, 'a'));
    EXPECT_EQ(std::string(InterpreterMessage(1)), std::string(45, 'a') + "\n");
    EXPECT_STREQ(InterpreterMessage(2), "next\n");
}

TEST_F(MessageTablesTest, MissingFileOrUnsafeExtensionKeepsTheRows) {
    write("InterpreterInfo.en", "x\n");
    LoadMessageFiles("de");
    LoadMessageFiles("../InterpreterInfo.en");
    LoadMessageFiles("");
    EXPECT_EQ(std::string(InterpreterMessage(1)).substr(0, 8), "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3");
    EXPECT_TRUE(IsSafeMessageExtension("zh_CN-2"));
    EXPECT_FALSE(IsSafeMessageExtension("en/x"));
}

}  // namespace
}  // namespace nolvex::turning
