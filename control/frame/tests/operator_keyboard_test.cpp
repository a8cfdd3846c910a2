// The keyboard as a new operator uses it: jog keys after Machine > Activate
// Jog, the desktop's standard shortcuts, and typing into a locked program.

#include <QFileDialog>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include "control/frame/app_strings.h"
#include "control/frame/tests/home_support.h"
#include "control/frame/tests/operator_session.h"
#include "control/editor/nc_view.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_bar.h"

namespace app_test {
namespace {

class OperatorKeyboardTest : public OperatorSession {
protected:
    CNCLEditView* Editor(CNCDoc* doc) const { return static_cast<CNCLEditView*>(doc->View()); }
    void FocusEditor(CNCDoc* doc) {
        QApplication::setActiveWindow(frame_);
        doc->View()->setFocus(Qt::OtherFocusReason);
    }
    QWidget* FocusOrFrame() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : frame_;
    }
    int CaretColumn(CNCDoc* doc) const {
        int line = 0, column = 0;
        doc->View()->getCursorPosition(&line, &column);
        return column;
    }
};

TEST_F(OperatorKeyboardTest, AfterActivateJogFromTheMenuTheArrowKeysJogAndNeverReachTheEditor) {
    Started();
    CNCDoc* doc = Open("JOG.NC", "G0 X0\n");
    ASSERT_NE(doc, nullptr);
    Editor(doc)->SetReadOnly(false);  // typing would show in the program
    ASSERT_TRUE(quick_home(*frame_));
    DriveTimeFromTheTest();
    const std::string text = doc->View()->text().toStdString();
    FocusEditor(doc);
    doc->View()->setCursorPosition(0, 1);

    // A menu command: once the menu has closed, the focus goes back to the
    // window that had it, here the program.
    ASSERT_TRUE(frame_->OnCommand(ID_ACTIVATE_JOG));
    FocusEditor(doc);
    PumpFor(std::chrono::milliseconds(300));
    CDlgJog* panel = frame_->JogBar()->GetPanel();
    ASSERT_TRUE(panel->IsActive());
    EXPECT_TRUE(Ctx()->HasRunFlags(RUN_JOG_MODE));

    // X+ held for a while moves the machine; the caret stays.
    QTest::keyPress(FocusOrFrame(), Qt::Key_Right);
    ASSERT_TRUE(PumpUntil([&] {
        ctl_update_positions(Ctx());
        return Position(0) > 0.01;
    }));
    QTest::keyRelease(FocusOrFrame(), Qt::Key_Right);
    for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus}) {
        QTest::keyClick(FocusOrFrame(), key, Qt::KeypadModifier);
        PumpFor(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(PumpUntil([&] {
        ctl_update_positions(Ctx());
        return ctl_moving_axes(Ctx(), 0xF) == 0;
    }));
    EXPECT_EQ(doc->View()->text().toStdString(), text);
    EXPECT_EQ(CaretColumn(doc), 1);
    EXPECT_TRUE(panel->IsActive());
    ExitApp();
}

TEST_F(OperatorKeyboardTest, CtrlNCtrlOAndCtrlSDoWhatTheFileMenuDoes) {
    Started();
    CNCDoc* doc = Open("KEYS.NC", "G0 X0\n");
    ASSERT_NE(doc, nullptr);
    Editor(doc)->SetReadOnly(false);
    FocusEditor(doc);

    // Ctrl+S saves the change.
    doc->View()->insert("N1 ");
    ASSERT_TRUE(doc->IsModified());
    frame_->UpdateCommandStates();  // as the idle refresh does
    QTest::keyClick(doc->View(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(read_text(DataFolder() / "KEYS.NC").rfind("N1 ", 0), 0u);

    // Ctrl+N opens a new program window.
    const qsizetype windows = frame_->Client()->subWindowList().size();
    frame_->UpdateCommandStates();
    QTest::keyClick(doc->View(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frame_->Client()->subWindowList().size(), windows + 1);

    // Ctrl+O asks for the program to open.
    bool asked = false;
    QTimer::singleShot(100, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    QTest::keyClick(FocusOrFrame(), Qt::Key_O, Qt::ControlModifier);  // returns when the dialog is answered
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    app_->ExitInstance();
}

TEST_F(OperatorKeyboardTest, TypingIntoALockedProgramSaysWhyAndHowToUnlockIt) {
    Started();
    CNCDoc* doc = Open("LOCKED.NC", "G0 X0\n");
    ASSERT_NE(doc, nullptr);
    Editor(doc)->SetReadOnly(true);  // as "Lock Files When Opened" opens it
    FocusEditor(doc);
    const std::string text = doc->View()->text().toStdString();

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool refused;
    } cases[] = {
        {"a letter", Qt::Key_G, Qt::NoModifier, true},          {"a line break", Qt::Key_Return, Qt::NoModifier, true},
        {"a deletion", Qt::Key_Delete, Qt::NoModifier, true},   {"a paste", Qt::Key_V, Qt::ControlModifier, true},
        {"a caret move", Qt::Key_Right, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->ShowIdlePrompt();
        QTest::keyClick(doc->View(), c.key, c.modifiers);
        const QString prompt = frame_->StatusBar()->PaneText(0);
        EXPECT_EQ(prompt.contains("locked (Read-Only)"), c.refused) << prompt.toStdString();
        if (c.refused) {
            EXPECT_TRUE(prompt.contains("double-click LOCK")) << prompt.toStdString();
        }
        EXPECT_EQ(doc->View()->text().toStdString(), text);
    }

    // Unlocked, the same letter goes into the program.
    Editor(doc)->SetReadOnly(false);
    frame_->ShowIdlePrompt();
    QTest::keyClick(doc->View(), Qt::Key_G);
    EXPECT_NE(doc->View()->text().toStdString(), text);
    EXPECT_FALSE(frame_->StatusBar()->PaneText(0).contains("locked"));
    app_->ExitInstance();
}

}  // namespace
}  // namespace app_test
