// The run settings dialog over a context's run flags: every box shows and
// writes its own flag (the arc-centre box inverted), OK writes the flags one
// at a time so the back-end may refuse one, Cancel writes nothing.
#include <QAbstractButton>
#include <QGroupBox>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/panels/run_dialogs/dlg_run_set.h"
#include "control/panels/run_dialogs/run_settings_command.h"
#include "control/panels/run_dialogs/tests/modal_driver.h"
#include "control/panels/tests/temp_folder.h"
#include "control/services/language/language_file.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

namespace {

using run_dialogs_testing::when_shown;

// The boxes as the operator knows them: which flag each one stands for and
// whether a tick means the flag is set.
struct BoxCase {
    int controlId;
    uint32_t flag;
    // False only for the arc-centre box, whose tick means the flag is clear.
    bool tickedWhenSet;
};
// Flags and ids are written out as numbers and not taken from the dialog's own table, so a wrong
// row there makes the tests fail.
constexpr BoxCase kBoxes[] = {
    {1008, 0x2, true},         {1010, 0x8, true},      {1011, 0x10, true},    {1009, 0x400, true},
    {1142, 0x20000000, false}, {1143, 0x100000, true}, {1144, 0x80000, true}, {1015, 0x800, true},
};
// Bits that no box stands for; they must come through each OK unchanged.
constexpr uint32_t kUnrelated = RUN_HOMED | RUN_SOFT_LIMITS;

QAbstractButton* box(QWidget& dialog, int id) { return ui::find_control_as<QAbstractButton>(&dialog, id); }

class RunSettingsTest : public ::testing::Test {
protected:
    // Made anew for each test, so no flags carry over from one to the next.
    std::unique_ptr<ControlContext> ctx = std::make_unique<ControlContext>();
};

TEST_F(RunSettingsTest, EachBoxShowsAndTogglesOnlyItsFlag) {
    for (const BoxCase& c : kBoxes) {
        for (const bool setBefore : {false, true}) {
            SCOPED_TRACE(testing::Message() << "box " << c.controlId << (setBefore ? " flag set" : " flag clear"));
            const uint32_t before = kUnrelated | (setBefore ? c.flag : 0);
            ctx->runFlags = before;
            bool shown = false;
            // Must be set up before the command is called, because exec() does not return until
            // the dialog closes.
            when_shown<CDlgRunSet>([&](CDlgRunSet& dialog) {
                shown = true;
                ASSERT_NE(box(dialog, c.controlId), nullptr);
                // For box 1142 with its flag set, true == false gives false: the box must be
                // unticked.
                EXPECT_EQ(box(dialog, c.controlId)->isChecked(), setBefore == c.tickedWhenSet);
                box(dialog, c.controlId)->click();
                box(dialog, 1)->click();
            });
            EXPECT_EQ(run_settings_command(nullptr, ctx.get()), QDialog::Accepted);
            // Shows that the action really ran; otherwise its checks could be skipped unnoticed.
            EXPECT_TRUE(shown);
            // One click flips one bit. With box 1008 and its flag set before, bit 0x2 goes and the
            // unrelated bits stay.
            EXPECT_EQ(ctx->runFlags.load(), before ^ c.flag);
        }
    }
}

TEST_F(RunSettingsTest, TickingArcCentersIncrementalClearsTheAbsoluteFlag) {
    for (const bool tick : {true, false}) {
        // Starts from the opposite of the wanted result, so the flag has to change: ticking begins
        // with it set and unticking with it clear.
        ctx->runFlags = tick ? RUN_ARC_CENTERS_ABSOLUTE : 0u;
        when_shown<CDlgRunSet>([&](CDlgRunSet& dialog) {
            box(dialog, 1142)->setChecked(tick);
            box(dialog, 1)->click();
        });
        run_settings_command(nullptr, ctx.get());
        EXPECT_EQ(ctx->HasRunFlags(RUN_ARC_CENTERS_ABSOLUTE), !tick);
    }
}

TEST_F(RunSettingsTest, CancelLeavesTheFlagsEvenWithBoxesChanged) {
    const uint32_t before = RUN_SINGLE_STEP | RUN_ARC_CENTERS_ABSOLUTE | RUN_HOMED;
    ctx->runFlags = before;
    when_shown<CDlgRunSet>([&](CDlgRunSet& dialog) {
        // Clicking every box makes each state differ from its flag, so any write after Cancel
        // would show up.
        for (const BoxCase& c : kBoxes) box(dialog, c.controlId)->click();
        box(dialog, 2)->click();
    });
    EXPECT_EQ(run_settings_command(nullptr, ctx.get()), QDialog::Rejected);
    EXPECT_EQ(ctx->runFlags.load(), before);
}

// The back-end sees every switch on its own, in the run machinery's order,
// and a refusal of one leaves the others written.
std::vector<uint32_t> g_asked;
// Records each mask it is asked about and answers 0 for optional skip alone, which counts as a
// refusal.
int refuse_optional_skip(ControlContext*, uint32_t mask, int) {
    g_asked.push_back(mask);
    return mask == RUN_OPTIONAL_SKIP ? 0 : 1;
}

TEST_F(RunSettingsTest, FlagsAreWrittenOneByOneSoTheBackEndMayRefuseOne) {
    ControllerOps ops{};
    ops.ops_on_run_flags = refuse_optional_skip;
    ctx->ops = &ops;
    ctx->runFlags = RUN_ARC_CENTERS_ABSOLUTE;
    g_asked.clear();
    when_shown<CDlgRunSet>([&](CDlgRunSet& dialog) {
        // Ticks every box, so each flag but the arc-centre one is asked to go on.
        for (const BoxCase& c : kBoxes) box(dialog, c.controlId)->setChecked(true);
        box(dialog, 1)->click();
    });
    run_settings_command(nullptr, ctx.get());
    // The masks must arrive singly and in the order of kApplyOrder, which differs from the order
    // of the boxes on screen.
    EXPECT_EQ(g_asked, (std::vector<uint32_t>{0x400, 0x2, 0x8, 0x10, 0x800, 0x20000000, 0x100000, 0x80000}));
    // 0x8 is absent because it was refused, and 0x20000000 because ticking the incremental box
    // clears it. The flags after the refused one are still written.
    EXPECT_EQ(ctx->runFlags.load(), 0x400u | 0x2 | 0x10 | 0x800 | 0x100000 | 0x80000);
    // `ops` lives on this test's stack while the context outlives it until the fixture is
    // destroyed, so the pointer is taken back here.
    ctx->ops = nullptr;
}

TEST_F(RunSettingsTest, DialogTranslatesItselfFromItsSection) {
    panels_testing::TempFolder program;
    program.write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
    // The English texts are the keys. The window title is looked up in the section shared by the
    // application, the group and the boxes in the dialog's own.
    program.write("MIVO.DEU",
                  "[ApplicationStrings]\r\nRun Settings=Laufeinstellungen\r\n"
                  "[DlgRunSet]\r\nOptions:=Optionen:\r\n&Single Step=&Einzelschritt\r\n");
    // Clears cached profile data so that the files just written are the ones read.
    platform::profile_cache_clear();
    ASSERT_EQ(shell::init_language(program.folder() + "MIVO"), 1);
    CDlgRunSet dialog(nullptr, ctx.get());
    // show() is enough here: the constructor sets English texts, and the translation has replaced
    // them once the dialog is up.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Laufeinstellungen");
    EXPECT_EQ(ui::find_control_as<QGroupBox>(&dialog, 1744)->title(), "Optionen:");
    EXPECT_EQ(box(dialog, 1008)->text(), "&Einzelschritt");
    EXPECT_EQ(dialog.HelpTopic(), 4);
    // The language is shared by the whole process, so it is reset to keep later tests in English.
    shell::reset_language();
}

}  // namespace
