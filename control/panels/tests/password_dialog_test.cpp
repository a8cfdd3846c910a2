// The administrator's password dialogs over the access table's interface:
// what the operator types reaches the checks, and the password is stored
// hashed.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/dialogs/dlg_password.h"
#include "control/panels/tests/temp_folder.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

namespace {

// Fills the next modal dialog's fields (by control id) and presses a button.
void answer_next_dialog(std::vector<std::pair<int, QString>> fields, int button) {
    // The zero timer fires from the event loop that the modal dialog runs, so this must be called
    // before the dialog opens, and once per dialog. The fields are captured by copy because the
    // lambda runs after this function has returned. A failed ASSERT leaves just the lambda, not
    // the test.
    QTimer::singleShot(0, [fields, button] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        for (const auto& [id, text] : fields) {
            auto* edit = ui::find_control_as<QLineEdit>(dialog, id);
            ASSERT_NE(edit, nullptr) << id;
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            EXPECT_EQ(edit->maxLength(), 32);
            edit->setText(text);
        }
        ui::find_control_as<QPushButton>(dialog, button)->click();
    });
}

TEST(PasswordDialogs, TheSetAndEnterDialogsChangeAndCheckTheHashedPassword) {
    panels_testing::TempFolder folder;
    const std::string ini = folder.folder() + "Model.ini";
    QtPasswordDialogs dialogs;

    // The new ini file holds no password yet, so the current one is given as empty.
    answer_next_dialog({{CDlgSetPassword::kCurrentId, ""},
                        {CDlgSetPassword::kNewId, "Mill42"},
                        {CDlgSetPassword::kVerifyId, "Mill42"}},
                       IDOK_CONTROL);
    EXPECT_EQ(shell::change_admin_password(dialogs, ini), 1);
    // Emptying the cache first is meant to make the next read come from the file and not from
    // memory.
    platform::profile_cache_clear();
    const std::string stored = platform::get_private_profile_string("Security", "Pwd", "", ini);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("Mill42"), std::string::npos) << "stored in the clear";

    answer_next_dialog({{CDlgEnterPassword::kPasswordId, "Mill42"}}, IDOK_CONTROL);
    EXPECT_EQ(shell::ask_admin_password(dialogs, ini), 1);
    // The password is the right one here, so the 0 can come from nothing but the Cancel button.
    answer_next_dialog({{CDlgEnterPassword::kPasswordId, "Mill42"}}, IDCANCEL_CONTROL);
    EXPECT_EQ(shell::ask_admin_password(dialogs, ini), 0);
}

}  // namespace
