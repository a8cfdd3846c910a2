// The Find and Replace windows of a program window: their fields read from
// top to bottom without one control lying over another, Tab follows that
// order, and a replacement typed after Tab is the one Replace All puts in.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "control/editor/nc_code_colors.h"
#include "control/editor/nc_find.h"
#include "control/editor/nc_view.h"
#include "control/editor/tests/editor_test_support.h"
#include "ui/controls/label_mnemonics.h"

namespace {

// Runs the dialogs against a real view with three CRLF lines, two of which hold the search text
// X#531. The editor settings are process-wide and the dialog writes to them, so they are saved,
// set to defaults for the test and put back afterwards.
class FindReplaceTest : public editor_test::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        saved = editor_settings();
        editor_settings() = EditorSettings{};
        view.LoadBytes("G0 X#531 Y1\r\nG1 X#531\r\nM2\r\n");
        view.show();
    }
    void TearDown() override {
        // The dialog works on the view, which is a member and dies after TearDown, so an open
        // dialog is deleted first.
        if (NCFindDialog* open = open_find_dialog()) delete open;
        editor_settings() = saved;
        EditorFixture::TearDown();
    }
    NCFindDialog& Open(bool replace) {
        find_command(view, replace);
        NCFindDialog* dialog = open_find_dialog();
        EXPECT_NE(dialog, nullptr);
        // Pending show and layout events are handled here, so that positions and visibility can be
        // read right after opening.
        QApplication::processEvents();
        return *dialog;
    }
    // Finds a button by its text without the mnemonic mark; the result is null when no button
    // matches.
    static QAbstractButton* Button(QWidget& dialog, const QString& painted) {
        for (auto* b : dialog.findChildren<QAbstractButton*>())
            if (ui::without_mnemonics(b->text()) == painted) return b;
        return nullptr;
    }

    EditorSettings saved;
    CNCLEditView view;
};

// What the operator reads and reaches with Tab, named as painted.
QString find_control_name(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return ui::without_mnemonics(b->text());
    if (auto* dialog = qobject_cast<NCFindDialog*>(w->window())) {
        if (w == dialog->WhatField()) return "what";
        if (w == dialog->WithField()) return "with";
    }
    // Any other control goes by its Qt class name, so an unexpected tab stop shows up in the
    // compared order instead of being dropped.
    return w->metaObject()->className();
}

TEST_F(FindReplaceTest, ControlsInReadingOrderNoneOverAnother) {
    struct Case {
        bool replace;
        QStringList tabOrder;
    } cases[] = {
        {false, {"what", "Match whole word only", "Match case", "Up", "Down", "Find Next", "Cancel"}},
        {true,
         {"what", "with", "Match whole word only", "Match case", "Find Next", "Replace", "Replace All", "Cancel"}},
    };
    for (const Case& c : cases) {
        NCFindDialog& dialog = Open(c.replace);
        // The leaf controls in the dialog's own coordinates: no two overlap.
        std::vector<QWidget*> leaves;
        // Only labels, line edits and buttons are compared. A container such as a group box covers
        // its own children, so including it would report overlaps that are intended.
        for (auto* w : dialog.findChildren<QWidget*>()) {
            const bool leaf =
                qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w);
            if (leaf && w->isVisible()) leaves.push_back(w);
        }
        for (size_t i = 0; i < leaves.size(); ++i) {
            // A control inside a group box has a position relative to that box; mapping to the
            // dialog makes all rectangles comparable.
            const QRect a(leaves[i]->mapTo(&dialog, QPoint()), leaves[i]->size());
            for (size_t j = i + 1; j < leaves.size(); ++j) {
                const QRect b(leaves[j]->mapTo(&dialog, QPoint()), leaves[j]->size());
                EXPECT_FALSE(a.intersects(b)) << find_control_name(leaves[i]).toStdString() << " over "
                                              << find_control_name(leaves[j]).toStdString();
            }
        }
        // "Replace with" lies below "Find what".
        if (c.replace) {
            EXPECT_GT(dialog.WithField()->y(), dialog.WhatField()->y());
        }
        QStringList order;
        QWidget* w = dialog.WhatField();
        // Qt's focus chain is a ring, so the walk ends when it is back at the first field. The
        // chain also holds widgets that Tab skips, which the condition leaves out.
        do {
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->window() == &dialog)
                order << find_control_name(w);
            w = w->nextInFocusChain();
        } while (w != dialog.WhatField());
        EXPECT_EQ(order.join(", ").toStdString(), c.tabOrder.join(", ").toStdString())
            << (c.replace ? "Replace" : "Find");
        dialog.close();
        QApplication::processEvents();
    }
}

TEST_F(FindReplaceTest, AReplacementTypedAfterTabIsWhatReplaceAllPutsIn) {
    NCFindDialog& dialog = Open(true);
    QLineEdit* what = dialog.WhatField();
    what->setFocus();
    QTest::keyClicks(what, "X#531");
    QTest::keyClick(what, Qt::Key_Tab);
    // The text goes to whatever widget Tab really reached, not to the field the test expects. The
    // assertion stops the test before the typing if the order is wrong.
    QWidget* typed = dialog.focusWidget();
    ASSERT_EQ(typed, dialog.WithField());
    QTest::keyClicks(typed, "X#532");
    Button(dialog, "Replace All")->click();
    // Both X#531 words are replaced in one click, while Y1, M2 and the CRLF breaks stay as they
    // were.
    EXPECT_EQ(view.SaveBytes(), "G0 X#532 Y1\r\nG1 X#532\r\nM2\r\n");
    EXPECT_TRUE(presenter.texts.empty());
    EXPECT_EQ(editor_settings().replaceWithString, "X#532");
}

}  // namespace
