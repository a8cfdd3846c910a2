/*
 * Drives the wizard as a user would: fill in a page, go on, and check which page comes up. The
 * fixture starts the app, prepares and shows the sheet, and lets pending events run after each
 * step before a test looks at the result. Outcomes are read from the page widgets, the messages
 * shown, the archive folder and the settings.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "Kitwright/core/tests/kit_fixture.h"
#include "Kitwright/wizard/build_pages.h"
#include "Kitwright/wizard/identity_pages.h"
#include "Kitwright/wizard/kitwright_dlg.h"

namespace kitwright {
namespace {

namespace fs = std::filesystem;
using testing::KitFixture;

// The whole wizard offscreen, from the serial number to the done page.
class Wizard : public KitFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(app().Start());
        sheet = std::make_unique<CKitwrightDlg>(app());
        sheet->Prepare();
        sheet->show();
        settle();
    }
    void TearDown() override { sheet.reset(); }
    static void settle() {
        // Several rounds, since an event handled in one may post work for the next.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void next() {
        sheet->next();
        settle();
    }
    template <class Page>
    Page* page(int index) const {
        // The cast is unchecked: the index must be that of a page of type Page.
        return static_cast<Page*>(sheet->PageAt(index));
    }
    std::unique_ptr<CKitwrightDlg> sheet;
};

TEST_F(Wizard, RunsThroughToAnArchiveAndSkipsThePagesNotNeeded) {
    EXPECT_EQ(sheet->currentId(), kSerialPage);
    auto* serial = page<CDlgPage1>(kSerialPage)->SerialEdit();
    // 11A1 is refused where 11AA passes; the next text shows that four leading digits and blanks
    // around the number are accepted.
    serial->setText("123-11A1-1234");
    EXPECT_FALSE(sheet->button(QWizard::NextButton)->isEnabled());
    serial->setText(" 1234-11AA-1234 ");
    EXPECT_TRUE(sheet->button(QWizard::NextButton)->isEnabled());
    next();
    ASSERT_EQ(sheet->currentId(), kMachineTypePage);
    ASSERT_EQ(page<CDlgPage2>(kMachineTypePage)->List()->count(), 1);
    next();
    ASSERT_EQ(sheet->currentId(), kRequiredPage);
    EXPECT_EQ(page<CPropRequired>(kRequiredPage)->Prompt(), "Select Required 'Controller' Option Type:");
    // Selection and current item are both cleared, so no row is left that the page could take as
    // the choice.
    page<CPropRequired>(kRequiredPage)->List()->clearSelection();
    page<CPropRequired>(kRequiredPage)->List()->setCurrentItem(nullptr);
    next();
    EXPECT_TRUE(messages.saw("You must select one of the options listed.")) << ::testing::PrintToString(messages.shown);
    page<CPropRequired>(kRequiredPage)->List()->setCurrentRow(0);
    next();
    ASSERT_EQ(sheet->currentId(), kOptionsPage);
    next();
    ASSERT_EQ(sheet->currentId(), kMadeAvailablePage);
    next();  // backlash and lead-screw pages pass themselves on
    ASSERT_EQ(sheet->currentId(), kDiskPage);
    page<CDlgPage5>(kDiskPage)->SetMode(2);
    next();
    ASSERT_EQ(sheet->currentId(), kDonePage);
    EXPECT_EQ(page<CDlgPage6>(kDonePage)->List()->count(), 2);
    EXPECT_TRUE(fs::exists(prog() + "1234-11AA-1234/Manifest.ini")) << ::testing::PrintToString(messages.shown);

    // Back from the disk page passes the lead-screw and backlash pages the other way.
    sheet->back();
    settle();
    // The first step back went from the done page to the disk page; this one starts there.
    sheet->back();
    settle();
    EXPECT_EQ(sheet->currentId(), kMadeAvailablePage);
}

TEST_F(Wizard, AnArchivedSerialNumberAsksBeforeGoingOn) {
    // An empty folder named after the serial number is enough to count as an archive. The wizard
    // starts with that number, so none is typed.
    fs::create_directories(prog() + "123-11AA-1234");
    const auto answer = [](int button) {
        // A modal question holds up next() until it is answered, so the answer is queued
        // beforehand: the zero timer fires inside the dialog's own event loop. If no modal dialog
        // is up by then, it does nothing.
        QTimer::singleShot(0, [button] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(button);
        });
    };
    answer(QDialog::Rejected);
    next();
    EXPECT_EQ(sheet->currentId(), kSerialPage);
    answer(QDialog::Accepted);  // Replace
    next();
    EXPECT_EQ(sheet->currentId(), kMachineTypePage);
    EXPECT_EQ(app().serial_number, "123-11AA-1234");
}

TEST_F(Wizard, FinishKeepsTheDefaultsAndCancelDoesNot) {
    page<CDlgPage4>(kLeadScrewPage)->SetFolder("/tmp/lec/");
    page<CDlgPage5>(kDiskPage)->SetFloppy(1);
    // Rejected goes first: reading back the fallback "none" proves that nothing was stored. The
    // same sheet is then accepted and must store both values.
    sheet->Finish(QDialog::Rejected);
    EXPECT_EQ(app().Settings().GetString("Defaults", "SrcLECPath", "none"), "none");
    sheet->Finish(QDialog::Accepted);
    EXPECT_EQ(app().Settings().GetString("Defaults", "SrcLECPath", ""), "/tmp/lec/");
    EXPECT_EQ(app().Settings().GetInt("Defaults", "TrgDrive", 0), 1);
}

}  // namespace
}  // namespace kitwright
