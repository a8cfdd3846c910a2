#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWheelEvent>
#include <cstring>
#include <string>
#include <vector>

#include "control/editor/dlg_code_colors.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_view.h"

namespace {

TEST(EditorControlTest, TheMessageCallsReadAndPlaceTheSelectionWithLinesFromOne) {
    CNCLEditView view;
    view.LoadBytes("G0 X1\r\nG1 Y22\r\nM2");
    EXPECT_EQ(view.Send(1034, 0, 0), 3);
    EXPECT_EQ(view.Send(1097, 1, 0), 17);
    EXPECT_EQ(view.Send(1041, 0, 2), 6);
    EditorSelection selection{3, 6, 2, 2};
    view.Send(1025, 0, reinterpret_cast<intptr_t>(&selection));
    EXPECT_EQ(view.Send(1026, 0, 0), 3);
    EditorSelection read;
    view.Send(1024, 0, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(read.startLine, 2);
    EXPECT_EQ(read.endColumn, 6);
    char buffer[32] = {};
    const int32_t line = 2;
    std::memcpy(buffer, &line, sizeof line);
    EXPECT_EQ(view.Send(1044, 0, reinterpret_cast<intptr_t>(buffer)), 6);
    EXPECT_EQ(std::string(buffer, 6), "G1 Y22");
    EXPECT_EQ(view.Send(1032, 15, 0), 0);
    view.Send(0x0111, kCmdClear, 0);  // WM_COMMAND clear: the selection goes
    EXPECT_EQ(view.SaveBytes(), "G0 X1\r\nG1 \r\nM2");
    EXPECT_EQ(view.Send(1032, 15, 0), 1);
    view.Send(1055, 1, 0);
    EXPECT_EQ(view.Send(1099, kCmdPaste, 0), 0);  // nothing editable while locked
}

// Callers place the caret by byte columns (the run's error column): a column
// stays on its line even past the line's end or on a line with multi-byte text.
TEST(EditorControlTest, CaretColumnsCountBytesAndStayOnTheirLine) {
    struct Case {
        const char* text;
        int32_t line, column;
        int32_t wantLine, wantColumn;
    };
    const Case cases[] = {
        {"G1 X1\r\nG0", 0, 6, 0, 5},                          // past the end of an ASCII line
        {"G1 X1\r\nG0", 1, 99, 1, 2},                         // past the end of the last line
        {"G1 X1\r\nG0", 5, 1, 1, 1},                          // past the last line
        {"(\xC3\xA9\xC3\xA9) G1 X\r\nG0\r\n", 0, 10, 0, 10},  // the X after a UTF-8 comment
        {"(\xC3\x98 10) G1 X1 Y\r\nG0", 0, 15, 0, 15},
        {"(\xC3\xA9) X\nG0", 0, 2, 0, 1},     // inside a character: its start
        {"(\xE9\xA9) X1\r\nG0", 0, 2, 0, 2},  // Latin-1: every byte is a character
    };
    CNCLEditView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.line << ":" << c.column);
        view.LoadBytes(c.text);
        view.SetCaretPos(c.line, c.column);
        int32_t line = -1, column = -1;
        view.GetCaretPos(&line, &column, nullptr);
        EXPECT_EQ(line, c.wantLine);
        EXPECT_EQ(column, c.wantColumn);
    }
}

TEST(EditorControlTest, SelectionRecordsKeepByteColumnsAndTheirDirection) {
    CNCLEditView view;
    view.LoadBytes("(\xC3\xA9) G1 X10\r\nG0 (\xC3\xA9)\r\n");
    EditorSelection backwards{10, 5, 1, 1};  // from behind X10 back to G1
    view.Send(1025, 0, reinterpret_cast<intptr_t>(&backwards));
    EXPECT_EQ(view.SelectedBytes(), "G1 X1");
    EditorSelection read;
    view.Send(1024, 0, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(read.startColumn, 10);
    EXPECT_EQ(read.endColumn, 5);
    EXPECT_EQ(read.startLine, 1);
    EXPECT_EQ(read.endLine, 1);
    EditorSelection twoLines{5, 6, 1, 2};
    view.Send(1025, 0, reinterpret_cast<intptr_t>(&twoLines));
    EXPECT_EQ(view.SelectedBytes(), "G1 X10\r\nG0 (\xC3\xA9");
    view.Send(1024, 0, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(read.endColumn, 6);
    EXPECT_EQ(read.endLine, 2);
}

// A program that is not UTF-8 is kept byte for byte as Latin-1: a character
// outside it is refused with a word why, never stored as "?".
TEST(EditorControlTest, ALatin1ProgramRefusesCharactersItCannotHold) {
    std::vector<std::string> status;
    nc_doc_environment().statusText = [&](const std::string& text) { status.push_back(text); };
    CNCLEditView view;
    auto type = [&](const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &press);
    };
    auto pasteByKey = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&view, &press);
    };
    view.LoadBytes("(\xE9) X1\n");
    view.SetCaretPos(0, 0);
    type(QString::fromUtf8("\xCE\xA9"));  // Greek omega
    QApplication::clipboard()->setText(QString::fromUtf8("G1 \xCE\xA9"));
    view.Do(kCmdPaste);
    pasteByKey();
    EXPECT_EQ(view.SaveBytes(), "(\xE9) X1\n");
    EXPECT_EQ(status.size(), 3u);
    EXPECT_FALSE(view.ChangeState());
    // What Latin-1 holds goes in as its own byte.
    status.clear();
    type(QString::fromUtf8("\xC3\xBC"));  // u umlaut
    QApplication::clipboard()->setText("G1 ");
    pasteByKey();
    EXPECT_EQ(view.SaveBytes(), "\xFCG1 (\xE9) X1\n");
    EXPECT_TRUE(status.empty());
    // A UTF-8 program takes any character.
    view.LoadBytes("X1\n");
    QApplication::clipboard()->setText(QString::fromUtf8("\xCE\xA9"));
    view.Do(kCmdPaste);
    EXPECT_EQ(view.SaveBytes(), "\xCE\xA9X1\n");
    EXPECT_TRUE(status.empty());
    nc_doc_environment().statusText = nullptr;
}

TEST(EditorControlTest, EvaluateReplacesAOneLineExpressionByItsValue) {
    CNCLEditView view;
    view.LoadBytes("G1 X[2*3.5]\nY1");
    view.setSelection(0, 5, 0, 10);  // 2*3.5
    EXPECT_TRUE(view.CanEvaluate());
    EXPECT_TRUE(view.EvaluateSelection());
    EXPECT_EQ(view.SaveBytes(), "G1 X[7]\nY1");
    view.setSelection(0, 0, 1, 1);
    EXPECT_FALSE(view.CanEvaluate());  // across two lines
    view.setSelection(0, 0, 0, 2);     // "G1" is no expression: beep, text unchanged
    EXPECT_FALSE(view.EvaluateSelection());
    EXPECT_EQ(view.SaveBytes(), "G1 X[7]\nY1");
}

TEST(EditorControlTest, TheWheelScrollsOneLineAndStopsAtBothEnds) {
    CNCLEditView view;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "G1 X" + std::to_string(i) + "\n";
    view.LoadBytes(text);
    view.resize(300, 200);
    view.show();
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    wheel(120);  // away from the user at the top: stays
    EXPECT_EQ(view.FirstVisibleLine(), 0);
    wheel(-120);
    EXPECT_EQ(view.FirstVisibleLine(), 1);
    wheel(120);
    EXPECT_EQ(view.FirstVisibleLine(), 0);
}

TEST(EditorControlTest, TheColourDialogResetsOneRowOrAll) {
    CDlgNCCodeColors dialog;
    dialog.colors.fill(make_rgb(9, 9, 9));
    dialog.Initialise();
    dialog.SelectRow(code_color_index('G'));
    EXPECT_EQ(dialog.SwatchColor(), QColor(9, 9, 9));
    dialog.SetDefaultColor();
    EXPECT_EQ(dialog.colors[static_cast<std::size_t>(code_color_index('G'))], make_rgb(0, 0, 255));
    EXPECT_EQ(dialog.colors[static_cast<std::size_t>(code_color_index('M'))], make_rgb(9, 9, 9));
    dialog.UseDefaults();
    EXPECT_EQ(dialog.colors, default_code_colors());
    EXPECT_EQ(dialog.SwatchColor(), QColor(0, 0, 255));
}

}  // namespace

#include "control/editor/nc_commands.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"

namespace {

TEST(EditorCommandsTest, CommandsActOnTheActiveProgramAndIndicatorsFollowIt) {
    auto commands = nc_document_commands();
    auto find = [&](unsigned id) {
        for (NCCommand& c : commands)
            if (c.id == id) return &c;
        return static_cast<NCCommand*>(nullptr);
    };
    ASSERT_NE(find(32781), nullptr);
    EXPECT_FALSE(find(32781)->enabled());  // no program window
    find(57600)->run();                    // New
    ASSERT_EQ(NCDocuments::Instance().Frames().size(), 1u);
    CNCDoc* doc = NCDocuments::Instance().ActiveDocument();
    doc->View()->ReplaceSelection("G1");
    EXPECT_EQ(nc_indicator_text(32992), "MOD");
    EXPECT_EQ(nc_indicator_text(32989), "");
    find(32781)->run();  // Lock File
    EXPECT_TRUE(find(32781)->checked());
    EXPECT_EQ(nc_indicator_text(32989), "LOCK");
    EXPECT_FALSE(find(32780)->enabled());  // no renumbering of a locked program
    EXPECT_FALSE(find(57637)->enabled());  // nor pasting
    find(57642)->run();                    // Select All
    EXPECT_EQ(doc->View()->SelectedBytes(), "G1");
    delete NCDocuments::Instance().Frames()[0];
}

}  // namespace
