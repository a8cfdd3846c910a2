// The keyboard as a new operator uses it: jog keys after Machine > Activate
// Jog, the desktop's standard shortcuts, and typing into a locked program.

#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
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
#include "ui/controls/control_id.h"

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
    // Opens the menu on the menu bar and clicks the command in it, as the
    // operator does: the menu is shown, then closed by the click.
    void ChooseFromMenu(const char* title, unsigned command) {
        QMenuBar* bar = frame_->menuBar();
        QAction* menuAction = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == QString(title)) menuAction = a;
        ASSERT_NE(menuAction, nullptr) << title;
        QMenu* menu = menuAction->menu();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
        QAction* item = frame_->ActionFor(command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        ASSERT_TRUE(PumpUntil([&] { return !menu->isVisible(); }));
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
    CJogBar* bar = frame_->JogBar();
    CDlgJog* panel = bar->GetPanel();

    struct Case {
        const char* name;
        bool floating;  // as the screen layouts place it: a window of its own
    } cases[] = {{"docked jog bar", false}, {"floating jog bar", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.floating ? bar->Float(false) : bar->Dock(false);
        FocusEditor(doc);
        PumpFor(std::chrono::milliseconds(100));
        ASSERT_EQ(bar->isFloating(), c.floating);
        ASSERT_FALSE(panel->IsActive());
        doc->View()->setCursorPosition(0, 1);
        const double startX = Position(0);

        // Machine > Activate Jog clicked: the menu closes and gives the focus
        // back to the program before the command runs; the window system
        // then makes the main window the active one again, as X11 does once
        // the menu's window has gone.
        ChooseFromMenu("&Machine", ID_ACTIVATE_JOG);
        QApplication::setActiveWindow(frame_);
        PumpFor(std::chrono::milliseconds(600));  // longer than any focus claim
        ASSERT_TRUE(panel->IsActive());
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == panel || panel->isAncestorOf(focus)) << "the keyboard stayed elsewhere";
        EXPECT_TRUE(Ctx()->HasRunFlags(RUN_JOG_MODE));
        EXPECT_TRUE(ui::find_control_as<CODCheckBox>(panel, IDC_JOG_KEYPAD)->IsLit());  // KeyPad lit

        // X+ held for a while moves the machine; the caret stays.
        QTest::keyPress(FocusOrFrame(), Qt::Key_Right);
        ASSERT_TRUE(PumpUntil([&] {
            ctl_update_positions(Ctx());
            return Position(0) > startX + 0.01;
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

        // Escape hands the keyboard back to the main window.
        QTest::keyClick(FocusOrFrame(), Qt::Key_Escape);
        PumpFor(std::chrono::milliseconds(100));
        EXPECT_FALSE(panel->IsActive());
        EXPECT_EQ(QApplication::activeWindow(), frame_);
    }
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
