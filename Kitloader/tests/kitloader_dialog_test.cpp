// The import dialog end to end on a package fixture: the log byte for byte,
// the installed flag that becomes the exit code, and the chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "Kitloader/dialog/kitloader_dlg.h"
#include "Kitwright/common/tests/temp_tree.h"
#include "ui/controls/control_id.h"

namespace kitloader {
namespace {

using kitwright::testing::TempTree;

// Drives the real dialog and installer on a temporary package. The whole installation happens
// inside OnInitDialog, so the tests can read the log and the installed flag right after it,
// without running the dialog's event loop. An empty descriptor path brings in the chooser
// callback; with a path given it can be null.
class KitloaderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.write("data/App.ini", "[Settings]\r\n");
        tree_.write("pkg/Machine.mcf", "[Settings]\r\nSN=SN42\r\n");
    }
    std::string data() const { return tree_.path("data") + "/"; }
    std::string descriptor(const std::string& options) {
        return tree_.write("pkg/Machine.MCI",
                           "[MCI]\r\nVersion=0x300\r\n[Settings]\r\nModel=ORVALO\r\nSN=SN42\r\n" + options);
    }
    TempTree tree_;
};

// The silent second option runs but leaves no line in the log.
TEST_F(KitloaderDialogTest, SuccessfulInstallLogsEachAnnouncedOption) {
    const std::string mci = descriptor(
        "[Option1]\r\nName=Machine Configuration\r\nAction0=COPY_SN,Machine.mcf\r\n"
        "[Option2]\r\nName=Hidden\r\nSilent=Y\r\nAction0=DLL,x\r\n"
        "[Option3]\r\nName=Tool Probe\r\nAction0=MAKE_DEFAULT,\r\n");
    CKitloaderDlg dialog(mci, data(), nullptr);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.log_text(),
              "Importing ORVALO Config 'SN42'...\r\n"
              "+ Installing Option: Machine Configuration\r\n"
              "+ Installing Option: Tool Probe\r\n"
              "Installation Complete.");
    EXPECT_TRUE(dialog.installed());
    auto* log = ui::find_control_as<QPlainTextEdit>(&dialog, kLogControlId);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    // Only the end is compared, because the text edit returns plain "\n" line breaks while
    // log_text() keeps "\r\n".
    EXPECT_TRUE(log->toPlainText().endsWith("Installation Complete."));
    EXPECT_EQ(dialog.windowTitle(), "Import Machine Configuration");
}

TEST_F(KitloaderDialogTest, FailedActionEndsTheLogWithItsCode) {
    CKitloaderDlg dialog(descriptor("[Option1]\r\nName=Base\r\nAction0=COPY,missing.dat\r\n"), data(), nullptr);
    // A failed installation still returns true, so that the dialog opens and shows the error. The
    // code in the log is E_FAIL, from the missing source file.
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.log_text(),
              "Importing ORVALO Config 'SN42'...\r\n"
              "+ Installing Option: Base\r\n"
              "Error (0x80004005) during Installation.");
    EXPECT_FALSE(dialog.installed());
}

TEST_F(KitloaderDialogTest, MissingDescriptorShowsAnEmptyLog) {
    CKitloaderDlg dialog(tree_.path("pkg/none.MCI"), data(), nullptr);
    // True again, but nothing is logged: loading fails, and the first line would come only from
    // Install.
    EXPECT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.log_text(), "");
    EXPECT_FALSE(dialog.installed());
}

TEST_F(KitloaderDialogTest, ChooserStartsInTheDataFolderAndCancelEnds) {
    std::string asked_in;
    CKitloaderDlg cancelled("", data(), [&](QWidget*, const std::string& folder) {
        asked_in = folder;
        // An empty path means that the user cancelled.
        return std::string();
    });
    EXPECT_FALSE(cancelled.OnInitDialog());
    EXPECT_EQ(asked_in, data());

    const std::string mci = descriptor("[Option1]\r\nName=Base\r\nAction0=DLL,x\r\n");
    // The chosen path is installed just as if it had been passed to the constructor.
    CKitloaderDlg chosen("", data(), [&](QWidget*, const std::string&) { return mci; });
    EXPECT_TRUE(chosen.OnInitDialog());
    EXPECT_TRUE(chosen.installed());
}

// The chooser runs before the import dialog shows: centred over that hidden
// window it would open in the screen's corner.
TEST_F(KitloaderDialogTest, TheFileChooserOpensInTheMiddleOfTheScreen) {
    QPoint centre, screenCentre;
    // Queued before OnInitDialog, which blocks in the chooser; the timer fires in the chooser's
    // own event loop, measures it and closes it.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        centre = chooser->frameGeometry().center();
        screenCentre = chooser->screen()->availableGeometry().center();
        chooser->reject();
    });
    CKitloaderDlg dialog("", data(), choose_descriptor_file);
    EXPECT_FALSE(dialog.OnInitDialog());
    // Both points stay null if the timer found no file dialog, and two null points would pass the
    // distance check below.
    ASSERT_FALSE(screenCentre.isNull()) << "no file chooser opened";
    // Allows a few pixels for rounding: 2 across and 2 down still passes.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 4) << centre.x() << "," << centre.y();
}

}  // namespace
}  // namespace kitloader
