// The warm-up's smaller windows: what the options window keeps, what the
// prompt answers, and when the high-speed spindle's set-up window offers a
// warm-up.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "control/backends/nextmove/ui/spindle_setup_45k.h"
#include "control/backends/nextmove/ui/spindle_warmup_options.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using nextmove::CXT45KSpindle;
using nextmove::WarmupOptionsModel;
using Options = CDlg45KWarmupOptions;

// Gives null when the dialog has no such control, which the prompt test uses to prove that the
// options button is absent.
template <typename T>
T* widget(QWidget& dialog, int id) {
    return ui::find_control_as<T>(&dialog, id);
}

TEST(SpindleWarmupOptions, ShowsAndKeepsThePromptModeAndTheTwoOptionBits) {
    // Bits this window does not show; they must come through an accepted edit unchanged.
    constexpr int kOtherBits = CXT45KSpindle::OPT_PAUSE_AFTER | CXT45KSpindle::OPT_ALLOW_CLOSE;
    // Each case gives the stored model, what the window must show for it, what the operator then
    // sets, and the model expected after OK.
    struct Case {
        const char* name;
        WarmupOptionsModel before;
        int checkedRadio;
        bool continueTicked, restoreTicked;
        int pickRadio;
        bool tickContinue, tickRestore;
        WarmupOptionsModel after;
    };
    // The second case swaps both bits: OPT_CONTINUE is cleared by its unticked box, and unticking
    // restore sets OPT_NO_RESTORE. The third ends at 0, as a ticked restore box means no bit.
    const Case cases[] = {
        {"defaults to always warm up, continue",
         {0, kOtherBits},
         Options::kPrompt,
         false,
         true,
         Options::kWarmup,
         true,
         true,
         {2, kOtherBits | CXT45KSpindle::OPT_CONTINUE}},
        {"no restore back to prompt",
         {2, CXT45KSpindle::OPT_CONTINUE},
         Options::kWarmup,
         true,
         true,
         Options::kPrompt,
         false,
         false,
         {0, CXT45KSpindle::OPT_NO_RESTORE}},
        {"restore again",
         {0, CXT45KSpindle::OPT_NO_RESTORE},
         Options::kPrompt,
         false,
         false,
         Options::kPrompt,
         false,
         true,
         {0, 0}},
    };
    for (const Case& c : cases) {
        WarmupOptionsModel model = c.before;
        Options dialog(model);
        EXPECT_TRUE(widget<QRadioButton>(dialog, c.checkedRadio)->isChecked()) << c.name;
        EXPECT_EQ(widget<QCheckBox>(dialog, Options::kContinue)->isChecked(), c.continueTicked) << c.name;
        EXPECT_EQ(widget<QCheckBox>(dialog, Options::kRestore)->isChecked(), c.restoreTicked) << c.name;
        widget<QRadioButton>(dialog, c.pickRadio)->setChecked(true);
        widget<QCheckBox>(dialog, Options::kContinue)->setChecked(c.tickContinue);
        widget<QCheckBox>(dialog, Options::kRestore)->setChecked(c.tickRestore);
        // Rejected first to prove that edits do not reach the model on Cancel. The controls keep
        // their state, so accepting the same dialog afterwards writes those same edits.
        dialog.reject();
        EXPECT_EQ(model.promptMode, c.before.promptMode) << c.name << ": Cancel keeps";
        EXPECT_EQ(model.options, c.before.options) << c.name << ": Cancel keeps";
        dialog.accept();
        EXPECT_EQ(model.promptMode, c.after.promptMode) << c.name;
        EXPECT_EQ(model.options, c.after.options) << c.name;
    }
    WarmupOptionsModel limited{1, 0};
    Options dialog(limited);
    // Needed for the visibility check: before show() a child widget reports itself invisible
    // whether hidden or not.
    dialog.show();
    EXPECT_FALSE(widget<QRadioButton>(dialog, Options::kSpeedLimited)->isVisible()) << "speed-limited is hidden";
    EXPECT_TRUE(widget<QRadioButton>(dialog, Options::kSpeedLimited)->isChecked()) << "but kept";
}

TEST(SpindleWarmupPrompt, AnswersAndOptions) {
    int optionsRuns = 0;
    // Counts its runs, so the test can tell that a click reached the callback while the prompt
    // stayed open.
    CDlg45KWarmupPrompt withOptions([&] { return ++optionsRuns; });
    withOptions.show();
    EXPECT_FALSE(widget<QPushButton>(withOptions, CDlg45KWarmupPrompt::kSpeedLimited)->isVisible());
    widget<QPushButton>(withOptions, CDlg45KWarmupPrompt::kOptions)->click();
    EXPECT_EQ(optionsRuns, 1);
    EXPECT_TRUE(withOptions.isVisible()) << "the options do not answer the question";
    widget<QPushButton>(withOptions, CDlg45KWarmupPrompt::kWarmupNow)->click();
    EXPECT_EQ(withOptions.result(), CDlg45KWarmupPrompt::ANSWER_WARMUP);

    // An empty function, as the runner passes when the controller is not a NextMove.
    CDlg45KWarmupPrompt without({});
    without.show();
    widget<QPushButton>(without, 2)->click();
    EXPECT_EQ(without.result(), CDlg45KWarmupPrompt::ANSWER_CANCEL);
    EXPECT_EQ(widget<QPushButton>(without, CDlg45KWarmupPrompt::kOptions), nullptr) << "not a NextMove";
}

// Feeds the set-up window from plain fields instead of a card. The callbacks read them through
// this, so a test can change warm or allowed while the dialog is open.
class SpindleSetup45K : public setup_testing::SetupFixture {
protected:
    SpindleSetupLink Link() {
        SpindleSetupLink link;
        link.warmed = [this] { return warm; };
        link.spindleAllowed = [this] { return allowed; };
        // Turns warm at once, so the refresh straight after the warm-up call must already show the
        // new state.
        link.warmUp = [this] {
            ++warmUps;
            warm = true;
            return 1;
        };
        link.editOptions = [this] { return ++optionRuns; };
        return link;
    }
    bool WarmupEnabled(QWidget& d) { return widget<QPushButton>(d, CDlg45KSpindleSetup::kWarmupNow)->isEnabled(); }

    bool warm = false, allowed = true;
    int warmUps = 0, optionRuns = 0;
};

TEST_F(SpindleSetup45K, OffersTheWarmupOnlyWhileColdAndNotDisabled) {
    StartMill();
    CDlg45KSpindleSetup dialog(Link(), nullptr, ctx);
    dialog.show();
    EXPECT_EQ(dialog.TemplateId(), 1558);
    EXPECT_EQ(dialog.StateText(), "Spindle is not warmed");
    EXPECT_TRUE(WarmupEnabled(dialog));
    setup_testing::click(dialog, CDlgSpindle::kDisable);
    // Called directly so that the test need not wait for the 250 ms timer; the button follows the
    // disable box only through this refresh.
    dialog.RefreshWarmState();
    EXPECT_FALSE(WarmupEnabled(dialog)) << "disabled spindle";
    // Nothing may start here: the button is disabled, and the handler itself returns early while
    // the box is ticked.
    setup_testing::click(dialog, CDlg45KSpindleSetup::kWarmupNow);
    EXPECT_EQ(warmUps, 0);
    setup_testing::click(dialog, CDlgSpindle::kDisable);
    dialog.RefreshWarmState();
    EXPECT_TRUE(WarmupEnabled(dialog));

    // The refresh does not ask whether the spindle is allowed, so the button stays enabled and the
    // click leads to the message instead of a warm-up.
    allowed = false;
    setup_testing::click(dialog, CDlg45KSpindleSetup::kWarmupNow);
    EXPECT_EQ(warmUps, 0);
    // An assertion that ends the test on failure, because the next line reads the first entry.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_NE(presenter.shown[0].text.find("Make sure the door is closed"), std::string::npos);

    allowed = true;
    // No refresh is called by hand after this click: the handler does it, so the text and the
    // button must be up to date already.
    setup_testing::click(dialog, CDlg45KSpindleSetup::kWarmupNow);
    EXPECT_EQ(warmUps, 1);
    EXPECT_EQ(dialog.StateText(), "Spindle is warmed");
    EXPECT_FALSE(WarmupEnabled(dialog)) << "already warm";

    setup_testing::click(dialog, CDlg45KSpindleSetup::kOptions);
    EXPECT_EQ(optionRuns, 1);
}

}  // namespace
