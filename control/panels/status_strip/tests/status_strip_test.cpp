#include <gtest/gtest.h>

#include <QApplication>

#include "control/kernel/tests/control_test_support.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/status_strip/error_blink.h"
#include "control/panels/status_strip/error_indicator.h"
#include "control/panels/status_strip/machine_errors.h"
#include "control/panels/status_strip/machine_status.h"
#include "control/panels/status_strip/status_model.h"

namespace {

class MachineErrorsTest : public ::testing::Test {
protected:
    void SetUp() override { ctx.inputs.Set(kConnectedInput, true); }
    ControlContext ctx;
};

TEST_F(MachineErrorsTest, ADisconnectedMachineReportsThatAlone) {
    ctx.inputs.Set(kConnectedInput, false);
    ctx.interlocks = 0x3;
    ctx.limitMask = 0x1;
    const uint32_t flags = machine_error_flags(&ctx);
    EXPECT_EQ(flags, ERR_DISCONNECTED);
    EXPECT_EQ(machine_error_report(flags, "XYZ"),
              "Machine is Disconnected. Please check connection and power and restart the software");
}

TEST_F(MachineErrorsTest, InterlocksAndLimitsAreListedInTheirOrder) {
    ctx.interlocks = 0x3;
    ctx.limitMask = 0x5;
    ctx.negLimitMask = 0x4;
    const uint32_t flags = machine_error_flags(&ctx);
    EXPECT_EQ(flags, ERR_DOOR | ERR_ESTOP | 0x5 | 0x40);
    EXPECT_EQ(machine_error_report(flags, "XYZ"),
              "E-Stop: Emergency Stop Pressed. Release E-Stop to operate machine\n"
              "Door: Door Opened. Close Door to operate spindle or run a program\n\n"
              "Limits: \n"
              "Positive X Limit Hit - Move away from limit.\n"
              "Negative Z Limit Hit - Move away from limit.");
}

TEST_F(MachineErrorsTest, AFourthAxisLimitIsListed) {
    ctx.limitMask = 0x8;
    ctx.negLimitMask = 0x8;
    EXPECT_EQ(machine_error_report(machine_error_flags(&ctx), "XYZA"),
              "Limits: \nNegative A Limit Hit - Move away from limit.");
}

TEST_F(MachineErrorsTest, NoFlagsReportNoErrors) {
    EXPECT_EQ(machine_error_flags(&ctx), 0u);
    EXPECT_EQ(machine_error_report(0, "XYZ"), "No Errors to Report");
}

TEST(ErrorBlink, BlinksOncePerSecondAndRestartsForANewError) {
    ErrorBlink blink;
    EXPECT_EQ(blink.Look(), IndicatorLook::Default);
    blink.Update(ERR_DOOR, 10000);
    EXPECT_EQ(blink.Look(), IndicatorLook::WhiteOnRed);
    EXPECT_FALSE(blink.Update(ERR_DOOR, 10999).repaint);
    EXPECT_TRUE(blink.Update(ERR_DOOR, 11000).repaint);
    EXPECT_EQ(blink.Look(), IndicatorLook::RedOnWhite);
    // A second error restarts the phase.
    blink.Update(ERR_DOOR | ERR_ESTOP, 11500);
    EXPECT_EQ(blink.Phase(), 0);
    EXPECT_FALSE(blink.Update(ERR_DOOR | ERR_ESTOP, 12400).repaint);
    EXPECT_TRUE(blink.Update(ERR_DOOR | ERR_ESTOP, 12500).repaint);
}

TEST(ErrorBlink, AnAcknowledgedErrorStaysSteadyUntilAnotherIsAdded) {
    ErrorBlink blink;
    blink.Update(ERR_DOOR, 0);
    blink.Acknowledge();
    blink.Update(ERR_DOOR, 5000);
    EXPECT_EQ(blink.Look(), IndicatorLook::WhiteOnRed);
    blink.Update(ERR_DOOR | ERR_AIR, 5100);
    EXPECT_FALSE(blink.Acknowledged());
    blink.Update(0, 5200);
    EXPECT_EQ(blink.Look(), IndicatorLook::Default);
}

class StatusModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.maxFeed = 100;
        ctx.rapidFeed = 80;
        ctx.feedOverride = 0.5;
        ctx.spindleOverride = 1.0;
        ctx.minSpindleSpeed = 100;
        ctx.maxSpindleSpeed = 5000;
        ctx.runFlags = RUN_OVERRIDES_ENABLED;
    }
    ControlContext ctx;
    MachineStatusModel model;
};

TEST_F(StatusModelTest, FeedShowsTheOverrideAppliedWithinTheMaximum) {
    EXPECT_EQ(model.FeedText(&ctx, 30, 0), "15.0");
    ctx.feedOverride = 2.0;
    EXPECT_EQ(model.FeedText(&ctx, 80, 0), "100.0");
}

TEST_F(StatusModelTest, RapidsIgnoreTheOverrideUnlessRapidOverrideIsOn) {
    EXPECT_EQ(model.FeedText(&ctx, 0, 1), "80.0");
    ctx.runFlags = RUN_OVERRIDES_ENABLED | RUN_RAPID_OVERRIDE;
    EXPECT_EQ(model.FeedText(&ctx, 0, 1), "40.0");
}

TEST_F(StatusModelTest, AnOverrideChangeShowsAtTheNextRefresh) {
    model.FeedText(&ctx, 30, 0);
    EXPECT_FALSE(model.OnRefresh(&ctx).feed);
    ctx.feedOverride = 1.0;
    EXPECT_EQ(model.OnRefresh(&ctx).feed.value_or(""), "30.0");
}

TEST_F(StatusModelTest, SpindleStaysWithinTheMachineLimits) {
    EXPECT_EQ(model.SpindleText(&ctx, 0), "100");
    EXPECT_EQ(model.SpindleText(&ctx, 9000), "5000");
    ctx.spindleOverride = 1.5;
    EXPECT_EQ(model.OnRefresh(&ctx).spindle.value_or(""), "5000");
    EXPECT_EQ(model.SpindleText(&ctx, 1000), "1500");
}

class StatusStripTest : public control_test::ControllerFixture {};

TEST_F(StatusStripTest, TheStripFollowsASimulatedMachine) {
    Start();
    CInfoManager observers;
    CDlgMachineStatus strip;
    strip.CreateBar(ctx, &observers);
    strip.show();
    ctx->linearFeed = 12.5;
    ctl_set_spindle_speed(ctx, 1200);
    ctx->spindleOverride = 1.0;
    ctl_poll(ctx);
    observers.Update(ctx);
    QApplication::processEvents();
    EXPECT_EQ(strip.FeedText(), "12.5");
    EXPECT_EQ(strip.SpindleText().toInt(), static_cast<int>(std::min(1200.0, ctx->maxSpindleSpeed)));
    // A tripped limit on the fourth axis makes the indicator blink and is reported.
    ctl_poll(ctx);
    ctx->limitMask = 0x8;
    observers.Update(ctx);
    QApplication::processEvents();
    EXPECT_EQ(strip.Indicator().Blink().Flags(), 0x8u);
    EXPECT_EQ(strip.Indicator().text(), "Press for Error Report");
    auto* report = static_cast<CErrorWnd*>(strip.Indicator().OpenErrorWindow());
    EXPECT_TRUE(report->Text().contains("Positive"));
    EXPECT_TRUE(strip.Indicator().Blink().Acknowledged());
    report->close();
    QApplication::processEvents();
    ctx->limitMask = 0;
}

// The position thread refreshes the strip every cycle; behind a busy window
// thread the refreshes must not pile up, and the one shown is the latest.
TEST_F(StatusStripTest, RefreshesWaitingOnTheWindowThreadDoNotPileUp) {
    Start();
    CInfoManager observers;
    CDlgMachineStatus strip;
    strip.CreateBar(ctx, &observers);
    strip.show();
    QApplication::processEvents();
    for (int cycle = 0; cycle < 50; ++cycle) {
        ctl_poll(ctx);
        ctx->limitMask = cycle == 49 ? 0x8 : 0;
        observers.Update(ctx);
    }
    EXPECT_EQ(strip.RefreshesWaiting(), 1);
    QApplication::processEvents();
    EXPECT_EQ(strip.RefreshesWaiting(), 0);
    EXPECT_EQ(strip.Indicator().Blink().Flags(), 0x8u);
    ctx->limitMask = 0;
}

}  // namespace
