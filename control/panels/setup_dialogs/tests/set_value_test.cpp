// Goto, Set Position and Backlash on the simulated mill: the NC line a goto
// runs (units, rapid, clipping, nothing to do, decimals), the feed
// range, the offset Set Position changes, and when backlash un-homes.
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/goto_position.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"
#include "platform/profile/profile_file.h"

namespace {

using namespace setup_testing;

// Runs goto, set position and backlash on a simulated mill whose MDI lines are recorded, not
// executed. The goto tests compare the exact text of the NC line, first by calling goto_position
// and then through the dialog. The set position and backlash tests type into the dialog and read
// the result from the controller context. Dialog callbacks are registered before the modal call,
// and control 1 accepts while control 2 cancels. Tables reuse one started mill, so each row first
// restores the state it depends on.
class SetValueTest : public SetupFixture {};

TEST_F(SetValueTest, GotoLines) {
    // Targets and feeds are in inches, so the metric row multiplies both by 25.4: feed 10 becomes
    // 254 and X 1 becomes 25.4. The clipped row keeps its direction: X 20 is cut to 10, half the
    // way, so Y -5 becomes -2.5. A distance of 0.00004 is below the fixture's tolerance of
    // 0.00005.
    struct Case {
        const char* name;
        bool metric, softLimits;
        double target[3];
        double feed;
        bool rapid;
        int result;
        const char* line;  // nullptr: nothing runs
    } cases[] = {
        {"metric feed and axis", true, false, {1, 0, 0}, 10, false, 1, "G1F254X25.4Y0Z0"},
        {"rapid", false, false, {1, -2, -0.5}, 10, true, 1, "G0X1Y-2Z-0.5"},
        {"decimals kept", false, false, {3.4567, 0, 0}, 12.25, false, 1, "G1F12.25X3.4567Y0Z0"},
        {"clipped along the line", false, true, {20, -5, 0}, 10, false, 1, "G1F10X10Y-2.5Z0"},
        {"already there", false, true, {0, 0, 0}, 10, false, 1, nullptr},
        {"within the tolerance", false, true, {0.00004, 0, 0}, 10, false, 1, nullptr},
    };
    StartMill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder appends, so a line left from the previous row would break the comparison.
        lines.clear();
        ctx->metric = c.metric;
        ctl_set_run_flags(ctx, RUN_SOFT_LIMITS, c.softLimits);
        ctl_set_homed(ctx, 1);
        // The start point decides both where a move is clipped and whether there is any move, so
        // each row begins at zero.
        PlaceAxes(0, 0, 0);
        const double target[4] = {c.target[0], c.target[1], c.target[2], 0};
        EXPECT_EQ(goto_position(ctx, target, c.feed, c.rapid), c.result);
        // Having nothing to do is not a failure: the result is still 1, but no line is run.
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        }
    }
}

TEST_F(SetValueTest, GotoLineWritesProgramCoordinatesAndTheFourthAxisInDegrees) {
    StartMill(std::string(control_test::kThreeAxisMill) + "[Axis3]\nID=A\nStroke=360\n",
              "[Defaults]\r\nValueDispPrec=3\r\nAngleDispPrec=1\r\n");
    // The base configuration declares three axes, so the count, letter and degree factor of the
    // fourth are set on the context by hand.
    ctx->axisCount = 4;
    ctx->axisLetters[3] = 'A';
    ctx->dpi = 360;
    ctx->positionShift = {1, 0, 0, 0};
    // X is a machine coordinate: 124.4567 less the offset of 1 gives 123.4567, with a fourth
    // decimal that the three display decimals would drop. The fourth axis is scaled by 360, so
    // 0.25 is written as A90.
    const double target[4] = {124.4567, 0, 0, 0.25};
    goto_position(ctx, target, 10, false);
    EXPECT_EQ(lines, std::vector<std::string>{"G1F10X123.4567Y0Z0A90"});
}

// The move goes to the value typed, not to what the readout rounds it to,
// and in plain decimals the interpreter reads.
TEST_F(SetValueTest, GotoLineKeepsTheDecimalsTheReadoutDrops) {
    StartMill(std::string(control_test::kThreeAxisMill) + "[Axis3]\nID=A\nStroke=360\n",
              "[Defaults]\r\nValueDispPrec=2\r\nAngleDispPrec=1\r\n");
    ctx->axisCount = 4;
    ctx->axisLetters[3] = 'A';
    ctx->dpi = 360;
    // With the display decimals X 1.2345 would become 1.23. The other rows rule out exponent
    // notation for 0.00001, limit one third to six decimals, and write a tiny negative angle as 0
    // without a minus sign.
    struct Case {
        double x, degrees, feed;
        const char* line;
    } cases[] = {
        {1.2345, 12.345, 12.345, "G1F12.345X1.2345Y0Z0A12.345"},
        {0.00001, 0, 10, "G1F10X0.00001Y0Z0A0"},
        {1.0 / 3, -0.0000001, 10, "G1F10X0.333333Y0Z0A0"},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Dividing by 360 undoes the factor set above, so the A word should show the degrees of
        // the row.
        const double target[4] = {c.x, 0, 0, c.degrees / 360};
        goto_position(ctx, target, c.feed, false);
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.x;
    }
}

TEST_F(SetValueTest, GotoDialogRunsRapidAndKeepsTheFeed) {
    StartMill();
    ctx->positionShift = {1, 0, 0, 0};
    when_shown<CDlgGoto>([&](CDlgGoto& dialog) {
        EXPECT_EQ(text_of(dialog, 1021), "-1");  // machine 0 less the offset
        type_into(dialog, 1021, "2");
        // A rapid line carries no F word, so this feed cannot appear in the recorded line; it is
        // checked in the profile instead.
        type_into(dialog, CDlgGoto::kFeedField, "15");
        click(dialog, CDlgGoto::kRapidButton);
    });
    CDlgGoto dialog(nullptr, ctx);
    EXPECT_EQ(dialog.RunModal(ctx, nullptr), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"G0X2Y0Z0"});
    // Without this the feed could come from the cache and would not prove that it reached the
    // file.
    platform::profile_cache_clear();
    EXPECT_EQ(platform::ProfileFile(profilePath).GetDouble("Defaults", "GotoFeed", 0), 15);
}

TEST_F(SetValueTest, GotoFeedOutsideItsRangeKeepsTheDialogOpen) {
    StartMill();
    bool stayedOpen = false;
    when_shown<CDlgGoto>([&](CDlgGoto& dialog) {
        type_into(dialog, CDlgGoto::kFeedField, "500");
        click(dialog, 1);
        // Read before Cancel is pressed, since afterwards the dialog is closed whatever the first
        // click did.
        stayedOpen = dialog.isVisible();
        click(dialog, 2);
    });
    CDlgGoto dialog(nullptr, ctx);
    EXPECT_EQ(dialog.RunModal(ctx, nullptr), 0);
    EXPECT_TRUE(stayedOpen);
    // Exactly one message also shows that Cancel does not check the bad feed a second time.
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Please enter a number between 0.01 and 300.");
    EXPECT_TRUE(lines.empty());
}

TEST_F(SetValueTest, GotoOnThreeAxesHasNoFourthRow) {
    StartMill();
    when_shown<CDlgGoto>([&](CDlgGoto& dialog) {
        EXPECT_TRUE(ui::find_control(&dialog, 1024)->isHidden());
        // The third row must stay, or hiding every row would pass the test.
        EXPECT_FALSE(ui::find_control(&dialog, 1023)->isHidden());
        click(dialog, 2);
    });
    CDlgGoto dialog(nullptr, ctx);
    dialog.RunModal(ctx, nullptr);
}

TEST_F(SetValueTest, SetPositionMakesTheAxesReadTheEnteredValues) {
    StartMill();
    PlaceAxes(2, -3, -1);
    when_shown<CDlgSetPosition>([&](CDlgSetPosition& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Set Position");
        // X and Z are typed and Y is left alone. For X to read 5 at machine position 2 the offset
        // becomes -3, for Z to read 0 at -1 it becomes -1, and Y still reads -3.
        type_into(dialog, 1021, "5");
        type_into(dialog, 1023, "0");
        click(dialog, 1);
    });
    EXPECT_EQ(set_position_command(nullptr, ctx), 0);
    EXPECT_NEAR(ctx->axes[0].position - ctx->positionShift[0], 5, 1e-9);
    EXPECT_NEAR(ctx->axes[1].position - ctx->positionShift[1], -3, 1e-9);
    EXPECT_NEAR(ctx->axes[2].position - ctx->positionShift[2], 0, 1e-9);
}

TEST_F(SetValueTest, BacklashUnhomesOnlyWhenADistanceChanged) {
    // Every row starts from distance 0.01 and feed 2. A new feed alone keeps the machine homed,
    // 0.5 is cut to 0.1 and still counts as a change, and answering No discards both distance and
    // feed.
    struct Case {
        const char* name;
        const char* distance;
        const char* feed;
        int sure;  // the answer to "Are you sure"
        bool homedAfter;
        double distanceAfter, feedAfter;
    } cases[] = {
        {"feed only", "0.01", "5", shell::IDYES, true, 0.01, 5},
        {"distance", "0.02", "2", shell::IDYES, false, 0.02, 2},
        {"clamped to the limit", "0.5", "2", shell::IDYES, false, 0.1, 2},
        {"not sure", "0.05", "3", shell::IDNO, true, 0.01, 2},
    };
    StartMill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start[4] = {0.01, 0, 0, 0};
        ctl_set_backlash(ctx, start, 2);
        // Homed is set after the backlash, so the row starts homed whatever the call before it
        // does to that flag.
        ctl_set_homed(ctx, 1);
        presenter.shown.clear();
        presenter.answers = {shell::IDYES, c.sure};  // re-home warning, then "sure"
        when_shown<CDlgSetBacklash>([&](CDlgSetBacklash& dialog) {
            type_into(dialog, 1021, c.distance);
            type_into(dialog, CDlgSetBacklash::kFeedField, c.feed);
            click(dialog, 1);
        });
        backlash_command(nullptr, ctx);
        // The text of the second message is read next, so the test must stop here if there are
        // fewer than two.
        ASSERT_GE(presenter.shown.size(), 2u);
        EXPECT_EQ(presenter.shown[1].text, "Are you sure you want to update backlash distances?");
        EXPECT_EQ(ctx->HasRunFlags(RUN_HOMED), c.homedAfter);
        EXPECT_NEAR(ctx->backlash[0], c.distanceAfter, 1e-9);
        EXPECT_NEAR(ctx->backlashFeed, c.feedAfter, 1e-9);
    }
}

TEST_F(SetValueTest, BacklashOnAnUnhomedMachineAsksNothingFirst) {
    StartMill();
    ctl_set_homed(ctx, 0);
    // The callback only cancels, so any recorded message would have come from opening the dialog;
    // an unhomed machine has no homing to lose and gets no warning.
    when_shown<CDlgSetBacklash>([&](CDlgSetBacklash& dialog) { click(dialog, 2); });
    EXPECT_EQ(backlash_command(nullptr, ctx), 0);
    EXPECT_TRUE(presenter.shown.empty());
}

}  // namespace
