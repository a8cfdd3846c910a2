// Soft limits: the fields keep each axis's limits on its homing side and
// the negative one below the positive one; enabling while outside them on
// a homed machine is refused with message 2144; only X, Y and Z change.
#include <gtest/gtest.h>

#include "control/panels/setup_dialogs/dlg_soft_limits.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using namespace setup_testing;

// X homes towards the negative end (limits 0..10), Y and Z towards the
// positive end (-10..0); a fourth axis whose limits must not change.
std::string four_axis_mill() {
    // The count must be raised to match the section added below. The 9 is the length of the
    // replaced text; if the base configuration no longer held it, replace would throw
    // std::out_of_range.
    std::string text = control_test::kThreeAxisMill;
    text.replace(text.find("NumAxes=3"), 9, "NumAxes=4");
    // Limits of -7 and 7 match no other axis here, so a write to the wrong axis would show.
    return text + "[Axis3]\nID=A\nStroke=360\nSoftLimNeg=-7\nSoftLimPos=7\n";
}
const std::string kMill = four_axis_mill();

// Each test starts on a fresh four-axis mill, so limits changed by one test do not reach the next.
class SoftLimitsTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        StartMill(kMill);
    }
};

TEST_F(SoftLimitsTest, FieldsAreClampedByHomingSideAndTheOtherLimit) {
    // The member pointer lets a row name the limit it checks. Control numbers do not run on
    // evenly: the negative limits of X, Y and Z are 1024, 1029 and 1030. X is held to 0 to 10, so
    // 15 becomes 10 and -2 becomes 0; Y is held to -10 to 0, so -12 becomes -10.
    struct Case {
        const char* name;
        int field;
        const char* typed;
        double AxisState::*limit;
        int axis;
        double expected;
    } cases[] = {
        {"X positive beyond the travel", 1021, "15", &AxisState::softLimitPos, 0, 10},
        {"X negative below 0", 1024, "-2", &AxisState::softLimitNeg, 0, 0},
        {"Y positive above 0", 1022, "3", &AxisState::softLimitPos, 1, 0},
        {"Y negative beyond minus the travel", 1029, "-12", &AxisState::softLimitNeg, 1, -10},
        {"Z negative above the positive", 1030, "-0.5", &AxisState::softLimitNeg, 2, -1},
        {"X within its range", 1021, "7.5", &AxisState::softLimitPos, 0, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the Z negative row something to run into: -0.5 lies within the travel but above
        // this positive limit, so it is cut to -1.
        ctx->axes[2].softLimitPos = -1;
        when_shown<CDlgSoftLimits>([&](CDlgSoftLimits& dialog) {
            type_into(dialog, c.field, c.typed);
            click(dialog, 1);
        });
        // A value out of range is corrected, not refused, so OK still accepts the dialog.
        EXPECT_EQ(soft_limits_command(nullptr, ctx), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(ctx->axes[c.axis].*c.limit, c.expected);
    }
    // Checked after six accepted dialogs, none of which may have touched the fourth axis.
    EXPECT_EQ(ctx->axes[3].softLimitNeg, -7);
    EXPECT_EQ(ctx->axes[3].softLimitPos, 7);
}

TEST_F(SoftLimitsTest, EnablingOutsideTheLimits) {
    struct Case {
        const char* name;
        bool homed;
        double x;
        bool enabledAfter;
        size_t messages;
    } cases[] = {
        {"homed and outside: refused", true, 8, false, 1},
        {"homed and inside", true, 3, true, 0},
        {"not homed: accepted anyway", false, 8, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is toggled by a click, so the limits must be off first for that click to enable
        // them.
        ctl_set_run_flags(ctx, RUN_SOFT_LIMITS, 0);
        ctl_set_homed(ctx, c.homed);
        PlaceAxes(c.x, -1, -1);
        presenter.shown.clear();
        bool stayedOpen = false;
        when_shown<CDlgSoftLimits>([&](CDlgSoftLimits& dialog) {
            click(dialog, CDlgSoftLimits::kEnableBox);
            // X at 8 is inside the configured 0 to 10 and outside only because of this 5, so the
            // refusal must compare the position with the limit just entered.
            type_into(dialog, 1021, "5");
            click(dialog, 1);
            stayedOpen = dialog.isVisible();
            // A refused OK leaves the dialog open, and the command would not return until it is
            // cancelled.
            if (stayedOpen) click(dialog, 2);
        });
        soft_limits_command(nullptr, ctx);
        EXPECT_EQ(stayedOpen, !c.enabledAfter);
        EXPECT_EQ(ctx->HasRunFlags(RUN_SOFT_LIMITS), c.enabledAfter);
        // Stops the test before the first message is read if the count is wrong.
        ASSERT_EQ(presenter.shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(presenter.shown[0].text,
                      "The machine position currently exceeds one or more Soft Limits. Soft Limits cannot be enabled "
                      "until you are within the Soft Limits.");
        }
    }
}

TEST_F(SoftLimitsTest, DisablingIsAlwaysAccepted) {
    ctl_set_run_flags(ctx, RUN_SOFT_LIMITS, 1);
    ctl_set_homed(ctx, 1);
    PlaceAxes(9.5, -1, -1);
    // Puts X, at 9.5, outside its limit while the limits are on. The position that would block
    // enabling must not block switching them off.
    ctx->axes[0].softLimitPos = 5;
    when_shown<CDlgSoftLimits>([&](CDlgSoftLimits& dialog) {
        click(dialog, CDlgSoftLimits::kEnableBox);
        click(dialog, 1);
    });
    EXPECT_EQ(soft_limits_command(nullptr, ctx), QDialog::Accepted);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_SOFT_LIMITS));
    EXPECT_TRUE(presenter.shown.empty());
}

}  // namespace
