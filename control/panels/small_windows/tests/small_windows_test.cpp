// The text prompt, the emulator's colour choice and the logo window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "control/panels/small_windows/dlg_edit1.h"
#include "control/panels/small_windows/dlg_emul_colors.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

TEST(TextPrompt, ShowsItsStringsAndReturnsTheEditedValue) {
    // The strings are set before show(), because showing is what copies them into the title, the
    // labels and the field.
    CDlgEdit1 dialog;
    dialog.section = "DlgSaveCurrentCfg";
    dialog.caption = "Save a Copy of Current Configuration...";
    dialog.above = "Serial text of the copy:";
    dialog.value = "Untitled";
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Save a Copy of Current Configuration...");
    EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, CDlgEdit1::IDC_ABOVE)->text(), "Serial text of the copy:");
    EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, CDlgEdit1::IDC_BELOW)->text(), "");
    auto* field = ui::find_control_as<QLineEdit>(&dialog, CDlgEdit1::IDC_VALUE);
    EXPECT_EQ(field->text(), "Untitled");
    // The blanks around the text must survive the exchange: the prompt returns what was typed,
    // untrimmed.
    field->setText(" Copy 2 ");
    ui::find_control_as<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.value, " Copy 2 ");
}

TEST(EmulatorColours, RadioPairExchangesTheScheme) {
    CDlgEmulColors dialog;
    dialog.scheme = 1;
    dialog.show();
    EXPECT_TRUE(ui::find_control_as<QRadioButton>(&dialog, CDlgEmulColors::IDC_NEW_STYLE)->isChecked());
    // Checking the old style also unchecks the new one, since the two buttons exclude each other;
    // OK then stores 0.
    ui::find_control_as<QRadioButton>(&dialog, CDlgEmulColors::IDC_OLD_STYLE)->setChecked(true);
    ui::find_control_as<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.scheme, 0);
}

TEST(LogoWindow, CentresItsPictureOnThePlainBackgroundAndIgnoresEscape) {
    CDlgLogo logo;
    EXPECT_FALSE(logo.isVisible()) << "made hidden";
    EXPECT_EQ(logo.Bitmap().size(), QSize(800, 500));
    // The window is the 800 x 500 picture plus 4 pixels in each dimension.
    EXPECT_EQ(logo.size(), QSize(804, 504));
    EXPECT_EQ(logo.SetBitmap(QImage()), 0);

    QImage red(10, 10, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_EQ(logo.SetBitmap(red), 1);
    // SetBitmap has just sized the window to 14 x 14, so the larger size must be set after it. The
    // 10 x 10 picture then starts at (20, 10), which puts (25, 15) inside it and (2, 2) on the
    // background.
    logo.resize(50, 30);
    logo.show();
    const QImage shot = logo.grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 15), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(CDlgLogo::kBackground));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
    // the stack.
    QApplication::sendEvent(&logo, &escape);
    EXPECT_TRUE(logo.isVisible());

    std::vector<bool> saves;
    logo.onSaveLayout = [&](bool save) { saves.push_back(save); };
    // The first number after the message is its wParam: 1 arrives at the callback as true, 0 as
    // false.
    ui::send_window_message(&logo, ui::UWM_SAVE_LAYOUT, 1, 0);
    ui::send_window_message(&logo, ui::UWM_SAVE_LAYOUT, 0, 0);
    EXPECT_EQ(saves, (std::vector<bool>{true, false}));
}

}  // namespace
