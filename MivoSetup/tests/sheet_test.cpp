/*
 * Drives the real property sheet over sample configurations on disk and checks what it shows, what
 * it refuses and what it writes. StartOn adds a sample, records it as active and starts the
 * program; a test then builds the sheet from the running app, calls Prepare and works the controls
 * by their ids. Closing takes two steps: accept, reject or Make Active sets the dialog's result,
 * and Finish is then handed that result, after which the files are compared. Value reads settings
 * back after dropping the profile cache, so that a check does not see a remembered copy.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/sheet/configure_sheet.h"
#include "MivoSetup/sheet/prop_general.h"
#include "MivoSetup/sheet/prop_machines.h"
#include "MivoSetup/sheet/prop_opening.h"
#include "MivoSetup/sheet/version_text.h"
#include "control/panels/frame/dib_button.h"
#include "MivoSetup/tests/setup_fixture.h"
#include "platform/profile/profile_file.h"
#include "ui/controls/control_id.h"
#include "ui/messages/window_message.h"

namespace setup::testing {
namespace {

using shell::testing::read_text;
using shell::testing::write_text;

// Remembers the closing message a page receives.
class ClosingProbe : public QWidget {
public:
    using QWidget::QWidget;
    int received = 0;
    // The start value is neither 1 nor 0, the two results a closing sheet reports, so a probe that
    // heard nothing cannot match by chance.
    ui::WParam ok = -1;

protected:
    bool event(QEvent* event) override {
        // The pointer is tested before its message number is asked for, so an event that is no
        // window message falls through to QWidget.
        if (auto* message = ui::WindowMessage::from(event); message && message->message() == UWM_SHEET_CLOSING) {
            ++received;
            ok = message->wParam();
            return true;
        }
        return QWidget::event(event);
    }
};

class SheetTest : public SetupFixture {
protected:
    // Must run before a sheet is built, because the sheet takes the started app. It returns void
    // because ASSERT_TRUE needs that. An empty machine type leaves the sample's model file as it
    // is.
    void StartOn(const std::string& machine_type = {}) {
        folder = AddSample("SimMill3", "SIM0001");
        // The type belongs to the model, so it goes into the folder above the configuration. It
        // has to be there before Start.
        if (!machine_type.empty())
            platform::ProfileFile(data + "+SimMill3/Model.dat").WriteString("Model", "MachineType", machine_type);
        RecordActive("SimMill3", "SIM0001");
        ASSERT_TRUE(Start());
    }
    QLineEdit* Edit(CConfigureSheet& sheet, int id) { return ui::find_control_as<QLineEdit>(sheet.General(), id); }
    // isVisible() is false for a control in an unshown window or on a tab that is not in front.
    // The sheet is therefore shown and the page selected before the pending events are run;
    // otherwise a check for a hidden control would pass without meaning anything.
    void ShowGeneral(CConfigureSheet& sheet) {
        sheet.show();
        sheet.Tabs()->setCurrentWidget(sheet.General());
        QCoreApplication::processEvents();
    }
    std::string Value(const std::string& file, const char* section, const char* key) {
        platform::profile_cache_clear();
        return platform::ProfileFile(file).GetString(section, key, "<none>");
    }
    // Folder of SIM0001, empty until StartOn has run. It ends with a separator, so file names are
    // appended directly.
    std::string folder;
};

TEST(VersionText, DigitRunsJoinedWithPoints) {
    EXPECT_EQ(version_text("5, 0, 0, 1"), "5.0.0.1");
    EXPECT_EQ(version_text("1,2"), "1.2");
    EXPECT_EQ(version_text(""), "");
    EXPECT_EQ(version_text("no digits"), "");
}

TEST_F(SheetTest, PagesInOrderStartingWhereAsked) {
    StartOn();
    CConfigureSheet sheet(*app, "Mivo Setup", kOptionsPage);
    sheet.Prepare();
    ASSERT_EQ(sheet.Tabs()->count(), 4);
    EXPECT_EQ(sheet.Tabs()->tabText(0), "Welcome");
    EXPECT_EQ(sheet.Tabs()->tabText(1), "General");
    EXPECT_EQ(sheet.Tabs()->tabText(2), "Options");
    EXPECT_EQ(sheet.Tabs()->tabText(3), "Machine Configurations");
    // The page constant is compared with the tab index itself, so the constants have to follow the
    // order of the tabs.
    EXPECT_EQ(sheet.Tabs()->currentIndex(), kOptionsPage);
    EXPECT_EQ(sheet.Buttons()->button(QDialogButtonBox::Apply), nullptr);
    EXPECT_FALSE(sheet.VersionText().isEmpty());
    EXPECT_EQ(sheet.windowTitle(), "Mivo Setup");
}

TEST_F(SheetTest, CancelWritesNothingNotEvenTheUnits) {
    StartOn();
    // Both copies are taken after startup, so that files startup itself writes do not count
    // against Cancel.
    const std::string before = read_text(folder + "Machine.ini");
    const std::string user_before = read_text(data + "App.ini");
    {
        // The sheet lives in an inner block and is gone before the files are compared, so a write
        // made while it is destroyed would be caught too.
        CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
        sheet.Prepare();
        sheet.show();
        ui::find_control_as<QRadioButton>(sheet.Welcome(), CPropOpening::kMetric)->click();
        // The click changes the units in memory at once, before OK. Cancel therefore has something
        // to keep out of the files.
        EXPECT_EQ(inch_units(), 0);
        ShowGeneral(sheet);
        Edit(sheet, CPropGeneral::kDefaultRunFeed)->setText("500");
        sheet.reject();
        sheet.Finish(sheet.result());
    }
    EXPECT_EQ(read_text(folder + "Machine.ini"), before);
    EXPECT_EQ(read_text(data + "App.ini"), user_before);
    EXPECT_FALSE(std::filesystem::exists(folder + "MachineSim.ini"));
}

TEST_F(SheetTest, MillimetresShowAndTakeLengthsInMillimetres) {
    StartOn();
    // Startup may already have read this file, so the cache is cleared after the rewrite. Units=1
    // selects millimetres.
    write_text(folder + "Machine.ini", "[Settings]\r\nUnits=1\r\nDefaultRunFeed=10\r\n");
    platform::profile_cache_clear();
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    EXPECT_TRUE(ui::find_control_as<QRadioButton>(sheet.Welcome(), CPropOpening::kMetric)->isChecked());
    ShowGeneral(sheet);
    // The file's 10 is in inches: 10 * 25.4 = 254 mm.
    EXPECT_EQ(Edit(sheet, CPropGeneral::kDefaultRunFeed)->text(), "254");
    EXPECT_EQ(Edit(sheet, CPropGeneral::kDefaultLFactor)->text(), "-1");  // no length: not converted
    QLineEdit* feed = Edit(sheet, CPropGeneral::kDefaultRunFeed);
    // A field takes an expression. 127*2 gives 254 mm, which is 254 / 25.4 = 10 inches.
    feed->setText("127*2");
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Finish(sheet.result());
    // Lengths stay in inches in the file even with Units=1, so the value comes back as the 10 it
    // started from.
    EXPECT_EQ(Value(folder + "Machine.ini", "Settings", "DefaultRunFeed"), "10");
    EXPECT_EQ(Value(folder + "Machine.ini", "Settings", "Units"), "1");
}

TEST_F(SheetTest, ChoosingMetricShowsOnTheGeneralPageAtOnce) {
    StartOn();
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    ShowGeneral(sheet);
    EXPECT_EQ(Edit(sheet, CPropGeneral::kDefaultRunFeed)->text(), "10");
    sheet.Tabs()->setCurrentIndex(0);
    // The General page has already been filled in inches, so the new units must reach a page that
    // exists, not just one built later: 10 becomes 254.
    ui::find_control_as<QRadioButton>(sheet.Welcome(), CPropOpening::kMetric)->click();
    ShowGeneral(sheet);
    EXPECT_EQ(Edit(sheet, CPropGeneral::kDefaultRunFeed)->text(), "254");
}

TEST_F(SheetTest, OfflineOkWritesTheSimulationLayerAndTheProfile) {
    StartOn();
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    ShowGeneral(sheet);
    ui::find_control_as<QCheckBox>(sheet.General(), CPropGeneral::kRunOffline)->setChecked(true);
    Edit(sheet, CPropGeneral::kDefaultRunFeed)->setText("12.5");
    sheet.accept();
    sheet.Finish(sheet.result());
    // The box ticked in this same sheet already decides where the settings go: they land in
    // MachineSim.ini, and Machine.ini gets no feed. Units is 0, inches, so 12.5 is stored without
    // conversion.
    EXPECT_EQ(Value(folder + "MachineSim.ini", "Settings", "DefaultRunFeed"), "12.5");
    EXPECT_EQ(Value(folder + "MachineSim.ini", "Settings", "Units"), "0");
    EXPECT_EQ(Value(folder + "Machine.ini", "Settings", "DefaultRunFeed"), "<none>");
    EXPECT_EQ(Value(folder + "App.ini", "Settings", "RunOffline"), "1");
    EXPECT_EQ(Value(folder + "Tools.INI", "Tools", "ShaftHeight"), "1");  // a mill writes it unchanged
}

TEST_F(SheetTest, ABadEntryKeepsTheSheetOpen) {
    StartOn();
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    ShowGeneral(sheet);
    // The open parenthesis leaves an expression that cannot be worked out.
    Edit(sheet, CPropGeneral::kDefaultRunFeed)->setText("12*(");
    // Leaving the page checks its fields. The bad entry brings up one message and puts General
    // back in front.
    sheet.Tabs()->setCurrentWidget(sheet.Machines());
    EXPECT_EQ(sheet.Tabs()->currentWidget(), sheet.General());
    ASSERT_EQ(messages.shown.size(), 1u);
    // OK runs the check again, which gives the second message and leaves the result short of
    // Accepted.
    sheet.accept();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// Make Active ends the sheet from the last page; what was set on the General
// page before goes, as after OK, into the files of the configuration the
// utility started with.
TEST_F(SheetTest, MakeActiveSavesWhatWasSetOnTheGeneralPage) {
    // Added before startup so that it is there when configurations are looked up; StartOn then
    // records SIM0001 as the active one.
    const std::string other = AddSample("SimMill3", "SIM0002");
    StartOn();
    {
        CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
        sheet.Prepare();
        ShowGeneral(sheet);
        ui::find_control_as<QCheckBox>(sheet.General(), CPropGeneral::kRunOffline)->setChecked(true);
        Edit(sheet, CPropGeneral::kDefaultRunFeed)->setText("12.5");
        sheet.Tabs()->setCurrentWidget(sheet.Machines());
        // A refused page change would leave General in front, and the rest of the test would then
        // work on the wrong page.
        ASSERT_EQ(sheet.Tabs()->currentWidget(), sheet.Machines());
        // Without the recursive flag findItems looks at top-level items alone.
        const QList<QTreeWidgetItem*> items =
            sheet.Machines()->Tree()->findItems("SIM0002", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        sheet.Machines()->Tree()->setCurrentItem(items[0]);
        // The answer has to be waiting before OnMakeActive asks its question.
        messages.answers = {shell::IDYES};
        sheet.Machines()->OnMakeActive();
        // OnMakeActive has accepted the sheet by itself; only Finish is left to call.
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.Finish(sheet.result());
    }
    // Two files are named App.ini: the one in the data folder records which configuration is
    // active, the one in the configuration folder holds its RunOffline. The first now names
    // SIM0002 while the edits stay with SIM0001.
    EXPECT_EQ(Value(data + "App.ini", "Settings", "ActiveConfig"), "SIM0002");
    EXPECT_EQ(Value(folder + "App.ini", "Settings", "RunOffline"), "1");
    EXPECT_EQ(Value(folder + "MachineSim.ini", "Settings", "DefaultRunFeed"), "12.5");
    EXPECT_EQ(Value(folder + "Machine.ini", "Settings", "DefaultRunFeed"), "<none>");
    EXPECT_FALSE(std::filesystem::exists(other + "MachineSim.ini"));
}

// The spin buttons keep to their ranges, the settings files need not: a
// count outside the range is shown and saved as it is until it is stepped
// (the hidden display precision is never stepped).
TEST_F(SheetTest, CountsOutsideTheSpinRangesStayUntilStepped) {
    StartOn();
    // The new sections are appended to the present text, which keeps the record of the active
    // configuration.
    write_text(data + "App.ini", read_text(data + "App.ini") +
                                     "[FlowCtl]\r\nMaxSubs=200\r\nMaxSubDepth=0\r\n[Defaults]\r\nValueDispPrec=10\r\n");
    platform::profile_cache_clear();
    {
        CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
        sheet.Prepare();
        ShowGeneral(sheet);
        EXPECT_EQ(Edit(sheet, CPropGeneral::kMaxSubs)->text(), "200");
        EXPECT_EQ(Edit(sheet, CPropGeneral::kMaxSubDepth)->text(), "0");
        // A step from outside the range goes to its nearest end.
        QTest::keyClick(ui::find_control(sheet.General(), CPropGeneral::kMaxSubsSpin), Qt::Key_Down);
        QTest::keyClick(ui::find_control(sheet.General(), CPropGeneral::kMaxSubDepthSpin), Qt::Key_Up);
        // 200 goes down to 100, the upper end, and not to 199; 0 goes up to 1, the lower end.
        EXPECT_EQ(Edit(sheet, CPropGeneral::kMaxSubs)->text(), "100");
        EXPECT_EQ(Edit(sheet, CPropGeneral::kMaxSubDepth)->text(), "1");
        sheet.accept();
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.Finish(sheet.result());
    }
    EXPECT_EQ(Value(data + "App.ini", "FlowCtl", "MaxSubs"), "100");
    EXPECT_EQ(Value(data + "App.ini", "FlowCtl", "MaxSubDepth"), "1");
    // 10 lies above this spin button's maximum of 8 and is still written back unchanged.
    EXPECT_EQ(Value(data + "App.ini", "Defaults", "ValueDispPrec"), "10");
}

TEST_F(SheetTest, LathesHideTheShaftHeightAndSpinsKeepTheirRanges) {
    StartOn("Lathe");
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    ShowGeneral(sheet);
    EXPECT_FALSE(Edit(sheet, CPropGeneral::kShaftHeight)->isVisible());
    EXPECT_FALSE(ui::find_control(sheet.General(), CPropGeneral::kShaftHeightLabel)->isVisible());
    auto* subs = ui::find_control_as<QSpinBox>(sheet.General(), CPropGeneral::kMaxSubsSpin);
    EXPECT_EQ(subs->maximum(), 100);
    EXPECT_EQ(subs->minimum(), 1);
    EXPECT_EQ(ui::find_control_as<QSpinBox>(sheet.General(), CPropGeneral::kValueDispPrecSpin)->maximum(), 8);
    // The field cannot be typed in, so a user changes the count through the spin button and stays
    // within 1 to 100.
    EXPECT_TRUE(Edit(sheet, CPropGeneral::kMaxSubs)->isReadOnly());
    ui::find_control_as<QPushButton>(sheet.General(), CPropGeneral::kDefaults)->click();
    EXPECT_EQ(subs->value(), 20);
}

TEST_F(SheetTest, PagesHearTheSheetClosingWithItsResult) {
    StartOn();
    for (const bool ok : {true, false}) {
        ClosingProbe* probe = nullptr;
        {
            CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
            sheet.Prepare();
            // The Welcome page owns the probe and deletes it with the sheet, so its fields must be
            // read inside this block.
            probe = new ClosingProbe(sheet.Welcome());
            QObject::connect(probe, &QObject::destroyed, [] {});
            ok ? sheet.accept() : sheet.reject();
            sheet.Finish(sheet.result());
            // The message comes exactly once, though both the closing call and Finish have run.
            EXPECT_EQ(probe->received, 1);
            EXPECT_EQ(probe->ok, ok ? 1 : 0);
        }
    }
}

TEST_F(SheetTest, WelcomeNamesTheConfigurationAndItsLinkOpensTheLastPage) {
    StartOn();
    CConfigureSheet sheet(*app, "Mivo Setup", kWelcomePage);
    sheet.Prepare();
    sheet.show();
    const QString text = sheet.Welcome()->ConfigurationText()->toPlainText();
    EXPECT_TRUE(text.contains("Zazi - SimMill3")) << text.toStdString();
    EXPECT_TRUE(text.contains("SIM0001"));
    // The data folder at the start of the path is shortened to "./".
    EXPECT_TRUE(text.contains("./+SimMill3/#SIM0001/")) << text.toStdString();
    QTest::mouseClick(sheet.Welcome()->Link(), Qt::LeftButton);
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 3);
    EXPECT_FALSE(sheet.Welcome()->Picture()->Image().IsLoaded());  // no resource library: blank
}

TEST_F(SheetTest, HelpAsksForTopic3001InTheModelsBook) {
    StartOn();
    app->OnHelp();
    ASSERT_EQ(messages.shown.size(), 1u);
    // The model's name gives both the folder and the book's file name, under the program folder
    // and not the data folder. The message shows which topic and book were asked for.
    EXPECT_EQ(messages.shown[0].text, "Topic ID #3001 is not found in " + program + "+SimMill3/SimMill3.chm");
}

}  // namespace
}  // namespace setup::testing
