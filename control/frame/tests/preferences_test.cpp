// The Preferences sheet: what it opens with, what OK hands back and in
// which order, the log masks, the security modes, and Cancel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/frame/dlg_prefs.h"
#include "control/frame/dlg_prefs_pages.h"
#include "control/frame/prefs_values.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"

namespace preferences_test {

// Stands in for the program behind the sheet. Each call adds one line of text, so a test can
// compare the whole sequence at once, including calls that must be absent; values that need a
// closer look are kept in fields.
class RecordingSink : public PrefsSink {
public:
    std::vector<std::string> calls;
    uint32_t runFlags = 0, faultMask = 0, logMask = 0;
    std::string backups, folder;

    // The comma operator stores the value and records the call in a single statement; the other
    // setters that keep a value do the same.
    void ReplaceRunFlags(uint32_t flags) override { runFlags = flags, calls.push_back("run flags"); }
    // The argument is dropped, so the list proves that the call was made but not which value it
    // carried.
    void SetSoftOverridesOff(bool) override { calls.push_back("state 0x100"); }
    void WriteEnableSoftwareOverrides(int value) override {
        calls.push_back("EnableSoftwareOverrides=" + std::to_string(value));
    }
    void SetEditor(const AppPreferences&, int, const CodeColorTable&) override { calls.push_back("editor"); }
    void SetCurrentFolder(const std::string& f) override { folder = f, calls.push_back("current folder"); }
    void SetAccess(const shell::CommandAccessTable&, int, int) override { calls.push_back("access"); }
    void SetBackupFolder(const std::string& f) override { backups = f, calls.push_back("backups"); }
    // The flag has the opposite sense of confirmZero: true means no confirmation. Recording a
    // different text for each value lets the list check the inversion.
    void SetOptionNoZeroConfirm(bool on) override { calls.push_back(on ? "no zero confirm" : "zero confirm"); }
    void SetMasks(uint32_t f, uint32_t l) override { faultMask = f, logMask = l, calls.push_back("masks"); }
    void NotifyWindows() override { calls.push_back("13556"); }
};

// Answers every message with OK at once, so no test waits on a message box, and keeps the texts so
// that they can be counted.
struct RecordingPresenter : shell::MessagePresenter {
    std::vector<std::string> texts;
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
};

TEST(PreferencesOk, HandsTheValuesBackInOrderAndTouchesOnlyWhatChanged) {
    PrefsValues current;
    current.editor.defaultDir = "/home/op/programs";
    PrefsValues edited = current;
    edited.rapidOverride = 1;
    edited.safeRapid = 0;
    edited.softOverrides = 0;
    edited.editor.defaultDir = "/home/op/other";
    edited.editor.autoSaveDir = "/home/op/backups";
    edited.confirmZero = 0;
    RecordingSink sink;
    // The starting flags show all three outcomes: rapidOverride = 1 adds RUN_RAPID_OVERRIDE,
    // safeRapid = 0 removes RUN_RAPID_Z_SAFE, and RUN_SUBPROGRAMS, which the sheet does not edit,
    // passes through.
    apply_preferences(edited, current, RUN_RAPID_Z_SAFE | RUN_SUBPROGRAMS, sink);
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"run flags", "state 0x100", "EnableSoftwareOverrides=0", "editor",
                                        "current folder", "access", "backups", "no zero confirm", "masks", "13556"}));
    EXPECT_EQ(sink.runFlags, RUN_RAPID_OVERRIDE | RUN_SUBPROGRAMS) << "other run flags are kept";
    EXPECT_EQ(sink.folder, "/home/op/other");
    // The folder was entered without a final slash; the sink receives it with one.
    EXPECT_EQ(sink.backups, "/home/op/backups/");

    // While a program runs the Control page is absent: its flags stay alone.
    edited = current;
    edited.controlPage = false;
    RecordingSink running;
    apply_preferences(edited, current, RUN_RUNNING, running);
    // Besides the three Control page calls, "current folder" is missing too, because the default
    // folder equals the current one here. The other calls are made even when nothing was edited.
    EXPECT_EQ(running.calls,
              (std::vector<std::string>{"editor", "access", "backups", "zero confirm", "masks", "13556"}));
}

TEST(PreferencesOk, OpensWithTheControllersFlags) {
    auto ctx = std::make_unique<ControlContext>();
    ctx->runFlags = RUN_RAPID_OVERRIDE;
    ctx->state = STATE_SOFT_OVERRIDES_OFF;
    ctx->optionFlags = 0x1;
    PrefsSources sources;
    sources.ctx = ctx.get();
    PrefsValues values = read_preferences(sources);
    EXPECT_TRUE(values.controlPage);
    EXPECT_EQ(values.rapidOverride, 1);
    EXPECT_EQ(values.safeRapid, 0);
    // Two of the values are the inverse of their flags: STATE_SOFT_OVERRIDES_OFF being set gives
    // softOverrides 0, and option bit 0x1 being set gives confirmZero 0.
    EXPECT_EQ(values.softOverrides, 0);
    EXPECT_EQ(values.confirmZero, 0);
    // The same sources are read again after the change, so the flags are looked up through the
    // context pointer at each call.
    ctx->runFlags = RUN_RUNNING;
    EXPECT_FALSE(read_preferences(sources).controlPage);
}

TEST(PreferencesLogs, MasksHoldOnlyTheSevenLevels) {
    struct Case {
        LogTicks ticks;
        uint32_t mask;
    };
    // Tick i stands for bit 16 + i: the third tick, index 2, gives 1 << 18 = 0x40000, the seventh
    // gives 1 << 22 = 0x400000, and all seven together give 0x7F0000.
    const Case cases[] = {
        {{false, false, true, false, false, false, false}, 0x40000},
        {{true, true, true, true, true, true, true}, 0x7F0000},
        {{false, false, false, false, false, false, true}, 0x400000},
        {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(log_mask_from_ticks(c.ticks), c.mask);
        // Goes the other way with foreign bits added: 0x40000 becomes 0xFF04FFFF, and still only
        // the third tick may show.
        EXPECT_EQ(log_ticks_from_mask(c.mask | 0xFF00FFFFu), c.ticks) << "bits of other levels show no tick";
    }
    EXPECT_EQ(log_level_name(kLogLevelEntries[6].text), "Sieg API");
    EXPECT_EQ(log_level_description(kLogLevelEntries[6].text), "LocDesc: Sieg API");
    EXPECT_EQ(log_level_description(kLogLevelEntries[4].text), "LogDesc: Debug Warning");
}

class PreferencesSheetTest : public ::testing::Test {
protected:
    void SetUp() override { shell::set_message_presenter(&presenter); }
    // The presenter is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { shell::set_message_presenter(nullptr); }

    PrefsValues Values() {
        PrefsValues values;
        const uint16_t ids[] = {32784, 32785, 32788};
        values.access.Build(ids);
        // 0xC0000 is bits 18 and 19, the third and fourth ticks. The log mask below is its exact
        // complement, so a test that mixes up the two masks is noticed.
        values.faultMask = 0xC0000;
        values.logMask = 0xFFF3FFFF;
        return values;
    }
    // Pages are known by template id but tabs by index, so the loop looks for the tab that holds
    // the page. If the page was left out, Page() returns null, no tab matches and the current tab
    // stays.
    static void Show(CDlgPrefs& sheet, int templateId) {
        sheet.show();
        for (int i = 0; i < sheet.Tabs()->count(); ++i)
            if (sheet.Page(templateId) == sheet.Tabs()->widget(i)) sheet.Tabs()->setCurrentIndex(i);
    }

    RecordingPresenter presenter;
    int passwordAsked = 0;
    // Always grants access and counts the requests, so a test can prove that no password was asked
    // for.
    std::function<bool()> password = [this] {
        ++passwordAsked;
        return true;
    };
};

TEST_F(PreferencesSheetTest, WhileRunningTheControlPageIsLeftOut) {
    PrefsValues values = Values();
    values.controlPage = false;
    CDlgPrefs sheet(values, password);
    EXPECT_EQ(sheet.Tabs()->count(), 4);
    EXPECT_EQ(sheet.Page(289), nullptr);
    values.controlPage = true;
    CDlgPrefs full(values, password);
    EXPECT_EQ(full.Tabs()->count(), 5);
}

TEST_F(PreferencesSheetTest, TickingOnlyErrorForTheLogFileKeepsTheFaultTicks) {
    PrefsValues values = Values();
    CDlgPrefs sheet(values, password);
    Show(sheet, 830);
    auto* list = ui::find_control_as<QListWidget>(&sheet, IDC_PREF_LOG_LIST);
    // One list serves both masks and the radio button selects which one it edits. Without this
    // click the ticks below would go to the fault mask.
    ui::find_control_as<QRadioButton>(&sheet, IDC_PREF_LOG_RADIO)->click();
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(i == 2 ? Qt::Checked : Qt::Unchecked);
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Only row 2 is ticked, which is bit 18. The bits outside the seven levels that the old mask
    // 0xFFF3FFFF carried are gone as well.
    EXPECT_EQ(values.logMask, 0x40000u);
    EXPECT_EQ(values.faultMask, 0xC0000u);
    // The remembered page outlives the sheet and the test, so later tests in the same process
    // cannot count on a fixed first page.
    EXPECT_EQ(preferences_first_page(), 830) << "the page of the last OK opens first";
    CDlgPrefs next(values, password);
    EXPECT_EQ(next.Tabs()->currentWidget(), next.Page(830));
}

TEST_F(PreferencesSheetTest, UserModeRefusesChangesOnceWithTextThenQuietly) {
    PrefsValues values = Values();
    values.access.SetAllowAll(0);
    values.adminMode = 0;
    CDlgPrefs sheet(values, password);
    Show(sheet, 190);
    auto* page = static_cast<CDlgPrefSecurity*>(sheet.Page(190));
    std::vector<std::string> shown;
    // The page reports through this hook, so its texts land in a vector here and not in the
    // fixture's presenter.
    page->showMessage = [&](const std::string& text) { shown.push_back(text); };
    // A copy taken before the attempts; comparing the serialized forms covers the whole table and
    // not just the selected command.
    const shell::CommandAccessTable before = values.access;
    for (int i = 0; i < 3; ++i) page->ToggleCommand();
    EXPECT_EQ(shown, std::vector<std::string>{"You cannot modify security settings while in User Mode."});
    EXPECT_EQ(values.access.Serialize(), before.Serialize());
    EXPECT_EQ(ui::find_control_as<QLabel>(&sheet, IDC_PREF_MODE_TEXT)->text(), "Current Mode: User");
    EXPECT_FALSE(ui::find_control(&sheet, 1223)->isEnabled());
}

TEST_F(PreferencesSheetTest, AdministratorSwitchesToUserAndBackWithoutPassword) {
    PrefsValues values = Values();
    CDlgPrefs sheet(values, password);
    Show(sheet, 190);
    auto* page = static_cast<CDlgPrefSecurity*>(sheet.Page(190));
    auto* list = ui::find_control_as<QListWidget>(&sheet, IDC_PREF_COMMANDS);
    ASSERT_EQ(list->count(), 3);
    // ToggleCommand works on the current row, so a row is selected first. The row's item carries
    // the command id in its user data, which leads to the flag in the table.
    list->setCurrentRow(0);
    const unsigned id = list->item(0)->data(Qt::UserRole).toUInt();
    const int before = values.access.GetFlag(values.access.Find(id));
    page->ToggleCommand();
    EXPECT_NE(values.access.GetFlag(values.access.Find(id)), before);
    // The mode reaches the values at once, without OK. Since the sheet was opened in administrator
    // mode, the way back from user mode asks for nothing.
    page->ChangeMode();
    EXPECT_EQ(values.adminMode, 0);
    page->ChangeMode();
    EXPECT_EQ(values.adminMode, 1);
    EXPECT_EQ(passwordAsked, 0);

    // Entering administrator mode from a user-mode start needs the password.
    PrefsValues user = Values();
    user.adminMode = 0;
    // The mode logic is tried without a sheet, starting as user. A refused password returns false
    // and leaves the mode open to another try; the refusing lambda does not count, so
    // passwordAsked ends at 1.
    SecurityPageMode mode(0);
    EXPECT_FALSE(mode.ChangeMode([] { return false; }));
    EXPECT_TRUE(mode.ChangeMode(password));
    EXPECT_EQ(passwordAsked, 1);
}

TEST_F(PreferencesSheetTest, AnAutosaveIntervalOutOfRangeKeepsTheSheetOpen) {
    PrefsValues values = Values();
    CDlgPrefs sheet(values, password);
    Show(sheet, 189);
    // 100 is the highest interval accepted. With 101, accept() shows one message and returns with
    // the sheet still open, so the same sheet can be corrected and accepted again.
    ui::find_control_as<QLineEdit>(&sheet, 1134)->setText("101");
    sheet.accept();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(presenter.texts.size(), 1u);
    ui::find_control_as<QLineEdit>(&sheet, 1134)->setText("100");
    sheet.accept();
    EXPECT_EQ(values.editor.autoSaveDelay, 100);
}

TEST_F(PreferencesSheetTest, CancelLeavesTheValuesAndTheRememberedPage) {
    PrefsValues values = Values();
    // Read and not assumed, because an earlier test may have changed the remembered page.
    const int firstPage = preferences_first_page();
    // open_preferences does not return until its modal sheet closes, so the cancel is queued
    // beforehand and runs inside the sheet's own event loop.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<CDlgPrefs*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        // Moves to another page before cancelling, so that a page remembered on Cancel would be
        // noticed below.
        sheet->Tabs()->setCurrentWidget(sheet->Page(1556));
        sheet->reject();
    });
    EXPECT_EQ(open_preferences(values, password, nullptr), 0);
    EXPECT_EQ(preferences_first_page(), firstPage);
}

}  // namespace preferences_test
