// The program editor window and the READ/PUNCH file dialog, offscreen: the
// word model over the real editor control with a line longer than any
// buffer and with characters of more than one byte, the fitted and default
// fonts, the dialog's names, folder and filter, and the replace question
// naming the file PUNCH writes.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "control/emulation/ui/emul_file_dlg.h"
#include "control/emulation/ui/emul_prog.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

using emul::CEmulFileDlg;
using emul::CEmulProg;

TEST(EmulProgWindow, WordModelOverTheEditorControl) {
    CEmulProg editor;
    const std::string longLine = "N20 X1. ( " + std::string(200, 'C') + " ) ;";
    editor.SelectLine(1);
    editor.ReplaceSelection("N10 G01 X5 ;\n" + longLine + "\n%\n");
    EXPECT_EQ(editor.GetLastLine(), 3);
    EXPECT_EQ(editor.CountWords(1), 4);
    int start = 0, end = 0;
    ASSERT_TRUE(editor.FindWord(1, 3, start, end));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(8, 10));
    EXPECT_EQ(editor.GetLineText(2), longLine);
    ASSERT_TRUE(editor.SelectWord(2, 6));
    EXPECT_EQ(editor.SelectedText(), ";");
    ASSERT_TRUE(editor.MoveWord(true));
    EXPECT_EQ(editor.SelectedText(), "%");
    editor.SelectWord(1, 3);
    editor.ReplaceSelection("Y7");
    EXPECT_EQ(editor.GetLineText(1), "N10 G01 Y7 ;");
    editor.ClearAll();
    EXPECT_EQ(editor.GetLastLine(), 0);
}

// The word model counts columns in bytes; the editor control counts a UTF-8
// text's line indexes in characters. A character of more than one byte in
// front of the cursor must not move the word selected, read or replaced.
struct NonAsciiCase {
    const char* name;
    bool loadedAsFile;  // else keyed in after ClearAll, as the PROGRAM screen fills the editor
    std::string character;
};

class EmulProgNonAscii : public ::testing::TestWithParam<NonAsciiCase> {};

TEST_P(EmulProgNonAscii, WordColumnsAreTheLineBytes) {
    const NonAsciiCase& c = GetParam();
    const std::string comment = "(" + c.character + "DRILL)";
    CEmulProg editor;
    if (c.loadedAsFile) {
        editor.SetAllBytes("N10 " + comment + " X5 ;\n%\n");
    } else {
        editor.ClearAll();
        editor.SelectLine(1);
        editor.ReplaceSelection("N10 " + comment + " X5 ;\n%\n");
    }
    int start = 0, end = 0;
    ASSERT_TRUE(editor.FindWord(1, 3, start, end));
    ASSERT_TRUE(editor.SelectWord(1, 3));
    EXPECT_EQ(editor.SelectedText(), "X5");
    const emul::WordSelection selected = editor.Selection();
    EXPECT_EQ(std::make_pair(selected.startColumn, selected.endColumn), std::make_pair(start, end));
    emul::WordSelection read;
    EXPECT_EQ(editor.GetSelectedWordIndex(read), 3);
    ASSERT_TRUE(editor.MoveWord(true));
    EXPECT_EQ(editor.SelectedText(), ";");
    ASSERT_TRUE(editor.MoveWord(false));
    editor.ReplaceSelection("Y7");
    EXPECT_EQ(editor.GetLineText(1), "N10 " + comment + " Y7 ;");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulProgNonAscii,
    ::testing::Values(NonAsciiCase{"two_bytes_keyed_in", false, "\xC3\x9C"},
                      NonAsciiCase{"three_bytes_twice_keyed_in", false, "\xE2\x82\xAC\xE2\x82\xAC"},
                      // A Latin-1 byte, as READ copies it from an .NC file.
                      NonAsciiCase{"latin1_byte_keyed_in", false, "\xD8"}, NonAsciiCase{"utf8_file", true, "\xC3\x9C"},
                      NonAsciiCase{"latin1_file", true, "\xD8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmulProgWindow, FontsFitTheRowsAndFallBackToSansSerif) {
    CEmulProg editor;
    const QFont font = CEmulProg::GetDefaultFont();
    EXPECT_EQ(font.families().front(), "Ariel");
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_EQ(font.pixelSize(), 21);
    EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    editor.resize(300, 220);
    editor.FitFontToRows(11);
    EXPECT_EQ(editor.CurrentFont().pixelSize(), 16);
    EXPECT_EQ(editor.CurrentFont().families().front(), "Ariel");
}

TEST(EmulProgWindow, SchemeColoursPaintTheText) {
    CEmulProg editor;
    editor.SetColours(0x000000, 0x00FF00, 0xFFFF00, 0x000000);
    EXPECT_EQ(editor.paper(), QColor(0, 0, 0));
    EXPECT_EQ(editor.color(), QColor(0, 255, 0));
}

TEST(EmulFileDialog, NamesFolderAndFilter) {
    control_test::TempFolder folder;
    CEmulFileDlg read(true, "O0012", QString::fromStdString(folder.path().string()));
    EXPECT_EQ(read.windowTitle(), "Inputing 'O0012' Program");
    EXPECT_TRUE(read.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(read.directory().absolutePath().toStdString(), folder.path().string());
    EXPECT_EQ(read.nameFilters(), QStringList{"Program Files (*.NC)"});
    EXPECT_FALSE(read.filter() & QDir::CaseSensitive);
    auto* label = read.findChild<QLabel*>("name_label");
    auto* field = read.findChild<QLineEdit*>("name_field");
    ASSERT_TRUE(label && field);
    EXPECT_EQ(label->text(), "Name to be assigned to the Input Program:");
    EXPECT_EQ(label->property("controlId").toInt(), 1787);
    EXPECT_EQ(field->text(), "O0012");
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->property("controlId").toInt(), 1788);

    CEmulFileDlg punch(false, "O0012", QString::fromStdString(folder.path().string()));
    EXPECT_EQ(punch.windowTitle(), "Outputing 'O0012' Program");
    EXPECT_EQ(punch.findChild<QLabel*>("name_label")->text(), "Name of the Output Program:");
}

TEST(EmulFileDialog, PunchAsksAboutTheFileItWrites) {
    control_test::TempFolder folder;
    folder.write("X.NC", "old");
    CEmulFileDlg punch(false, "O0012", QString::fromStdString(folder.path().string()));
    QString asked;
    punch.confirmReplace = [&asked](const QString& path) {
        asked = path;
        return false;
    };
    punch.selectFile("X");
    punch.accept();
    EXPECT_EQ(asked.toStdString(), folder.file("X.NC"));
    EXPECT_NE(punch.result(), QDialog::Accepted);

    asked.clear();
    punch.selectFile("NEW");
    punch.accept();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(punch.result(), QDialog::Accepted);
}

}  // namespace
