/*
 * Checks the in-memory INI model by loading text, changing it and comparing what it would save.
 * Sections and entries keep their order and duplicates, while lookups ignore case and return the
 * first match. Deleting only sets a mark: the item can still be found, and saving leaves it out.
 */
#include "MivoCfg/ini/mem_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MivoCfg/tests/temp_folder.h"

namespace mivocfg {
namespace {

using testing::TempFolder;

TEST(CfgIniModel, SavesAWellFormedFileByteForByte) {
    // The text is already in the saved form, CR LF with a blank line after each section, so a load
    // and save must not change a byte. It holds an empty key, a comment and two sections whose
    // names differ only in case.
    const std::string text =
        "[General]\r\n"
        "; kept as it is\r\n"
        "Speed = 10\r\n"
        "Path=C:\\a=b\r\n"
        "=no key\r\n"
        "\r\n"
        "[Axis0]\r\n"
        "Steps=200\r\n"
        "\r\n"
        "[general]\r\n"
        "Speed=20\r\n"
        "\r\n";
    TempFolder folder;
    CMemINI model;
    ASSERT_EQ(model.Load(folder.write("In.ini", text)), 1);
    ASSERT_EQ(model.Save(folder / "Out.ini"), 1);
    EXPECT_EQ(folder.read("Out.ini"), text);
    // Keys and values are not trimmed; lookups find the first of equal names.
    EXPECT_EQ(model.FindSection("GENERAL")->FindValue("Speed "), model.FindSection("General")->FindValue("speed "));
    // The blank before "=" belongs to the key and the one after it to the value. The answer is 10,
    // not 20, because the first of the two sections wins.
    EXPECT_EQ(model.FindSection("general")->FindValue("SPEED ")->value(), " 10");
    EXPECT_EQ(model.FindSection("General")->FindValue("Path")->value(), "C:\\a=b");
}

struct ParseCase {
    const char* name;
    const char* input;
    const char* saved;
};

TEST(CfgIniModel, NormalisesWhatItReads) {
    // A header that is ignored opens no section, so the entries after it join the one before: y=2
    // ends up in [A]. Comments survive only inside a section.
    const ParseCase cases[] = {
        {"lines before the first header are dropped", "orphan=1\n;note\n[A]\nx=1\n", "[A]\r\nx=1\r\n\r\n"},
        {"text after the bracket is ignored", "[Axis0] trailing\nx=1\n", "[Axis0]\r\nx=1\r\n\r\n"},
        {"a header without bracket is ignored", "[A]\nx=1\n[B\ny=2\n", "[A]\r\nx=1\r\ny=2\r\n\r\n"},
        {"an empty header makes no section", "[A]\nx=1\n[]\ny=2\n", "[A]\r\nx=1\r\ny=2\r\n\r\n"},
        {"blanks inside brackets stay", "[ A ]\nx=1\n", "[ A ]\r\nx=1\r\n\r\n"},
        {"leading blanks go, lines without = go", "[A]\n \t;indented\n\tx=1\nnoequals\n\n",
         "[A]\r\n;indented\r\nx=1\r\n\r\n"},
        {"first = splits", "[A]\na=b=c\n", "[A]\r\na=b=c\r\n\r\n"},
        {"LF, CRLF and a last line without end", "[A]\r\nx=1\ny=2", "[A]\r\nx=1\r\ny=2\r\n\r\n"},
        {"comments only", ";one\n;two\n", ""},
        {"empty file", "", ""},
    };
    for (const ParseCase& c : cases) {
        CMemINI model;
        model.load_text(c.input);
        EXPECT_EQ(model.saved_text(), c.saved) << c.name;
    }
}

TEST(CfgIniModel, LongLinesAreKeptWhole) {
    const std::string value(5000, 'v');
    CMemINI model;
    model.load_text("[A]\nkey=" + value + "\n");
    EXPECT_EQ(model.FindSection("A")->FindValue("key")->value(), value);
}

TEST(CfgIniModel, DeletionOnlyMarksAndSavesLeaveMarkedItemsOut) {
    CMemINI model;
    model.load_text("[A]\nx=1\ny=2\n[B]\nz=3\n");
    const auto a = model.FindSection("A");
    a->FindValue("x")->mark_deleted();
    // SetValue answers 0 when it replaces a value and 1 when it adds an entry.
    EXPECT_EQ(a->SetValue("X", "9"), 0);  // found: replaced, still deleted
    EXPECT_TRUE(a->FindValue("x")->is_deleted());
    EXPECT_EQ(a->FindValue("x")->value(), "9");
    EXPECT_EQ(a->SetValue("w", "4"), 1);
    // A key that starts with a semicolon is saved as a comment line, without "=" and its value.
    EXPECT_EQ(a->SetValue(";set as comment", "lost"), 1);
    model.FindSection("b")->mark_deleted();
    EXPECT_TRUE(model.FindSection("B"));
    EXPECT_EQ(model.saved_text(), "[A]\r\ny=2\r\nw=4\r\n;set as comment\r\n\r\n");
}

TEST(CfgIniModel, LoadingTwiceKeepsBothCopiesAndFindsTheFirst) {
    TempFolder folder;
    const std::string file = folder.write("a.ini", "[A]\nx=1\n");
    CMemINI model;
    model.Load(file);
    model.Load(file);
    // Fatal, because the next line indexes the second section. Load appends to the model and
    // merges nothing.
    ASSERT_EQ(model.sections().size(), 2u);
    model.sections()[1]->SetValue("x", "2");
    EXPECT_EQ(model.FindSection("A")->FindValue("x")->value(), "1");
    EXPECT_EQ(model.saved_text(), "[A]\r\nx=1\r\n\r\n[A]\r\nx=2\r\n\r\n");
}

TEST(CfgIniModel, FindsFilesWithoutCaseAndFailsWithoutHarm) {
    TempFolder folder;
    folder.write("MACHINE.MCF", "[A]\nx=1\n");
    CMemINI model;
    EXPECT_EQ(model.Load(folder / "Machine.mcf"), 1);
    // A failed load answers 0 and keeps the sections loaded before, so the count stays at 1.
    EXPECT_EQ(model.Load(folder / "missing.ini"), 0);
    EXPECT_EQ(model.sections().size(), 1u);

    // A failed save leaves the previous file as it was.
    EXPECT_EQ(model.Save(folder / "no/such/folder/x.ini"), 0);
    const std::string kept = folder.write("kept.ini", "[Old]\r\n\r\n");
    ::chmod(kept.c_str(), 0444);  // read-only: refused, as on Windows
    EXPECT_EQ(model.Save(kept), 0);
    EXPECT_EQ(folder.read("kept.ini"), "[Old]\r\n\r\n");
}

}  // namespace
}  // namespace mivocfg
