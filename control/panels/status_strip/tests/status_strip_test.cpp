/*
 * Checks the strip from its parts up to the whole. The first groups call the error flags, the
 * blink state and the text model directly with chosen numbers. The later ones drive a real strip,
 * either through an observer manager on a simulated machine or by calling its notifications on a
 * bare context. Strip updates are queued, so these tests process events before they look at a
 * widget. Replacement back-ends supply the gauge readings where a device would be needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>

#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/tests/control_test_support.h"
#include "control/panels/buttons/indicators.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/status_strip/error_blink.h"
#include "control/panels/status_strip/error_indicator.h"
#include "control/panels/status_strip/machine_errors.h"
#include "control/panels/status_strip/machine_status.h"
#include "control/panels/status_strip/status_model.h"

namespace {

// Starts connected, because without that input the other sources are not looked at.
class MachineErrorsTest : public ::testing::Test {
protected:
    void SetUp() override { ctx.inputs.Set(kConnectedInput, true); }
    ControlContext ctx;
};

TEST_F(MachineErrorsTest, ADisconnectedMachineReportsThatAlone) {
    ctx.inputs.Set(kConnectedInput, false);
    // Both interlocks and a limit are set as well, to show that the early return hides them.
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
    // Limits 0x5 are the first and third axes, and negative 0x4 moves up to 0x40. The report puts
    // the E-stop first although its bit is higher than the door's, since the table sets the order.
    EXPECT_EQ(flags, ERR_DOOR | ERR_ESTOP | 0x5 | 0x40);
    EXPECT_EQ(machine_error_report(flags, "XYZ"),
              "E-Stop: Emergency Stop Pressed. Release E-Stop to operate machine\n"
              "Door: Door Opened. Close Door to operate spindle or run a program\n\n"
              "Limits: \n"
              "Positive X Limit Hit - Move away from limit.\n"
              "Negative Z Limit Hit - Move away from limit.");
}

TEST_F(MachineErrorsTest, AFourthAxisLimitIsListed) {
    // The flags become 0x88: bit 3 for the axis and bit 7 for its negative end.
    ctx.limitMask = 0x8;
    ctx.negLimitMask = 0x8;
    EXPECT_EQ(machine_error_report(machine_error_flags(&ctx), "XYZA"),
              "Limits: \nNegative A Limit Hit - Move away from limit.");
}

TEST_F(MachineErrorsTest, NoFlagsReportNoErrors) {
    EXPECT_EQ(machine_error_flags(&ctx), 0u);
    EXPECT_EQ(machine_error_report(0, "XYZ"), "No Errors to Report");
}

// A NextMove context's input set is the card's status image.
TEST_F(MachineErrorsTest, NextMoveStatusBitsAddTheMachinesOwnFaults) {
    // One row of the table below: the input bits to switch on, the readings to pass and the exact
    // flags expected.
    struct Case {
        const char* what;
        std::vector<int> bitsOn;  // besides the connection
        ControllerReadings readings;
        uint32_t expected;
    };
    ControllerReadings changer;
    changer.toolChangerActive = true;
    auto device_flags = [](uint32_t flags) {
        ControllerReadings r;
        r.deviceFlags = flags;
        return r;
    };
    // Bits 4 and 34 are good when on, so a healthy row lists both, and leaving one out is what
    // provokes air or keylock errors. Bits 116, 117, 125 and 126 are faults when on. The three
    // device flags that demand air are tried one at a time, so losing any of them from the mask
    // fails its own row.
    const Case cases[] = {
        {"all well", {4, 34}, {}, 0},
        {"keylock", {4}, {}, ERR_KEYLOCK},
        {"encoder", {4, 34, 116}, {}, ERR_ENCODER},
        {"shutting down", {4, 34, 117}, {}, ERR_SHUTDOWN},
        {"spindle hot", {4, 34, 125}, {}, ERR_SPINDLE_HOT},
        {"spindle fault", {4, 34, 126}, {}, ERR_SPINDLE_FAULT},
        {"low air without a changer", {34}, {}, 0},
        {"low air with a changer", {34}, changer, ERR_AIR},
        {"air good with a changer", {4, 34}, changer, 0},
        {"low air, flag 0x8", {34}, device_flags(0x8), ERR_AIR},
        {"low air, flag 0x10", {34}, device_flags(0x10), ERR_AIR},
        {"low air, flag 0x200", {34}, device_flags(0x200), ERR_AIR},
        {"low air, other flags", {34}, device_flags(0x80 | 0x1), 0},
        {"everything",
         {116, 117, 125, 126},
         changer,
         ERR_KEYLOCK | ERR_ENCODER | ERR_SHUTDOWN | ERR_AIR | ERR_SPINDLE_HOT | ERR_SPINDLE_FAULT},
    };
    ctx.kind = KIND_NEXTMOVE;
    for (const Case& c : cases) {
        // All six bits are cleared first, so a row does not inherit inputs from the one before.
        // The connection input stays on.
        for (int bit : {4, 34, 116, 117, 125, 126}) ctx.inputs.Set(bit, false);
        for (int bit : c.bitsOn) ctx.inputs.Set(bit, true);
        EXPECT_EQ(machine_error_flags(&ctx, c.readings), c.expected) << c.what;
    }
    // Without the connection the other bits are stale.
    ctx.inputs.Set(kConnectedInput, false);
    EXPECT_EQ(machine_error_flags(&ctx, changer), ERR_DISCONNECTED);
    // The same bits mean nothing to another controller.
    ctx.inputs.Set(kConnectedInput, true);
    // The inputs still hold the last row's four fault bits, and the changer is still active, yet
    // another controller kind must yield zero.
    ctx.kind = KIND_STEPPER;
    EXPECT_EQ(machine_error_flags(&ctx, changer), 0u);
}

TEST(ErrorBlink, BlinksOncePerSecondAndRestartsForANewError) {
    ErrorBlink blink;
    EXPECT_EQ(blink.Look(), IndicatorLook::Default);
    blink.Update(ERR_DOOR, 10000);
    EXPECT_EQ(blink.Look(), IndicatorLook::WhiteOnRed);
    // 999 ms after the start is one short of the period, so nothing changes; at 11000 the full
    // 1000 ms have passed.
    EXPECT_FALSE(blink.Update(ERR_DOOR, 10999).repaint);
    EXPECT_TRUE(blink.Update(ERR_DOOR, 11000).repaint);
    EXPECT_EQ(blink.Look(), IndicatorLook::RedOnWhite);
    // A second error restarts the phase.
    blink.Update(ERR_DOOR | ERR_ESTOP, 11500);
    EXPECT_EQ(blink.Phase(), 0);
    // Counted from the restart at 11500, this is 900 ms. Had the old schedule run on, the change
    // would have come at 12000.
    EXPECT_FALSE(blink.Update(ERR_DOOR | ERR_ESTOP, 12400).repaint);
    EXPECT_TRUE(blink.Update(ERR_DOOR | ERR_ESTOP, 12500).repaint);
}

TEST(ErrorBlink, AnAcknowledgedErrorStaysSteadyUntilAnotherIsAdded) {
    ErrorBlink blink;
    blink.Update(ERR_DOOR, 0);
    blink.Acknowledge();
    // Five periods have passed, yet the acknowledged look holds.
    blink.Update(ERR_DOOR, 5000);
    EXPECT_EQ(blink.Look(), IndicatorLook::WhiteOnRed);
    // The door error is still present; it is the added bit that withdraws the acknowledgement.
    blink.Update(ERR_DOOR | ERR_AIR, 5100);
    EXPECT_FALSE(blink.Acknowledged());
    blink.Update(0, 5200);
    EXPECT_EQ(blink.Look(), IndicatorLook::Default);
}

class StatusModelTest : public ::testing::Test {
protected:
    // The override of one half makes an applied factor easy to tell from an ignored one.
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
    // 30 * 0.5 gives 15.0. With the override at 2.0, 80 would be 160 and is held at the maximum of
    // 100.
    EXPECT_EQ(model.FeedText(&ctx, 30, 0), "15.0");
    ctx.feedOverride = 2.0;
    EXPECT_EQ(model.FeedText(&ctx, 80, 0), "100.0");
}

TEST_F(StatusModelTest, RapidsIgnoreTheOverrideUnlessRapidOverrideIsOn) {
    // The feed argument is zero because a rapid takes its value from the context: 80 plain, then
    // 80 * 0.5 = 40 with the rapid switch.
    EXPECT_EQ(model.FeedText(&ctx, 0, 1), "80.0");
    ctx.runFlags = RUN_OVERRIDES_ENABLED | RUN_RAPID_OVERRIDE;
    EXPECT_EQ(model.FeedText(&ctx, 0, 1), "40.0");
}

TEST_F(StatusModelTest, AnOverrideChangeShowsAtTheNextRefresh) {
    model.FeedText(&ctx, 30, 0);
    // The factor 0.5 was recorded when the text was made, so an unchanged override returns no
    // text.
    EXPECT_FALSE(model.OnRefresh(&ctx).feed);
    ctx.feedOverride = 1.0;
    EXPECT_EQ(model.OnRefresh(&ctx).feed.value_or(""), "30.0");
}

TEST_F(StatusModelTest, SpindleStaysWithinTheMachineLimits) {
    // Even a speed of zero shows the minimum of 100, because the lower limit applies to whatever
    // the product is.
    EXPECT_EQ(model.SpindleText(&ctx, 0), "100");
    EXPECT_EQ(model.SpindleText(&ctx, 9000), "5000");
    ctx.spindleOverride = 1.5;
    // The remembered 9000 becomes 13500 under the new override and is still held at 5000. The next
    // call, 1000 * 1.5, falls inside the limits.
    EXPECT_EQ(model.OnRefresh(&ctx).spindle.value_or(""), "5000");
    EXPECT_EQ(model.SpindleText(&ctx, 1000), "1500");
}

class StatusStripTest : public control_test::ControllerFixture {};

TEST_F(StatusStripTest, TheStripFollowsASimulatedMachine) {
    Start();
    // Declared before the strip and so destroyed after it; the strip's destructor still calls the
    // manager. The next test relies on the same order.
    CInfoManager observers;
    CDlgMachineStatus strip;
    strip.CreateBar(ctx, &observers);
    // The strip must be visible, or OnRefresh returns before it stores anything.
    strip.show();
    ctx->linearFeed = 12.5;
    ctl_set_spindle_speed(ctx, 1200);
    ctx->spindleOverride = 1.0;
    ctl_poll(ctx);
    observers.Update(ctx);
    QApplication::processEvents();
    EXPECT_EQ(strip.FeedText(), "12.5");
    // The machine's own maximum may be below 1200, so the expected value is limited in the same
    // way.
    EXPECT_EQ(strip.SpindleText().toInt(), static_cast<int>(std::min(1200.0, ctx->maxSpindleSpeed)));
    // A tripped limit on the fourth axis makes the indicator blink and is reported.
    ctl_poll(ctx);
    ctx->limitMask = 0x8;
    observers.Update(ctx);
    QApplication::processEvents();
    // Equality with 0x8 also proves that no other error, such as a lost connection, was reported.
    EXPECT_EQ(strip.Indicator().Blink().Flags(), 0x8u);
    EXPECT_EQ(strip.Indicator().text(), "Press for Error Report");
    auto* report = static_cast<CErrorWnd*>(strip.Indicator().OpenErrorWindow());
    EXPECT_TRUE(report->Text().contains("Positive"));
    EXPECT_TRUE(strip.Indicator().Blink().Acknowledged());
    // The window deletes itself on closing, so the pointer must not be used from here on.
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
    // Runs whatever showing the strip has queued, so the loop starts with an empty queue.
    QApplication::processEvents();
    // No events are processed inside the loop, which makes this thread play the busy window
    // thread. Just the last of the 50 cycles carries the limit, so a strip that kept an earlier
    // value would show no error.
    for (int cycle = 0; cycle < 50; ++cycle) {
        ctl_poll(ctx);
        ctx->limitMask = cycle == 49 ? 0x8 : 0;
        observers.Update(ctx);
    }
    // The first cycle posted the call; the other 49 found it waiting and merely replaced the
    // values.
    EXPECT_EQ(strip.RefreshesWaiting(), 1);
    QApplication::processEvents();
    EXPECT_EQ(strip.RefreshesWaiting(), 0);
    EXPECT_EQ(strip.Indicator().Blink().Flags(), 0x8u);
    ctx->limitMask = 0;
}

// Stand-in back-ends: the readings their devices would give.
std::atomic<int> g_queueFill{0};
// A test sets these two before a refresh, and the reader functions below copy them into the
// readings.
std::atomic<bool> g_overload{false};

int stand_in_init(ControlContext*) { return 1; }
// Fills in the queue alone and leaves the other readings as it found them.
void stand_in_queue(ControlContext*, ControllerReadings* out) { out->queuePercent = g_queueFill; }
void stand_in_nextmove(ControlContext*, ControllerReadings* out) {
    out->spindleOverload = g_overload;
    // One switch drives both states, so overload and bad air occur together.
    out->airPressureGood = !g_overload;
    out->spindleLoadPercent = 50;
    out->airPressurePercent = 100;
}

// Puts a stand-in in the place of a type's back-end for one test.
class StandInBackend {
public:
    // The present entry is copied by value before it is replaced, so the destructor can put it
    // back. If none was registered, an empty entry is restored.
    StandInBackend(int type, ControllerReadingsReader readings) : type_(type) {
        if (const BackendEntry* entry = ctl_find_backend(type)) saved_ = *entry;
        ctl_register_backend(type, BackendEntry{stand_in_init, nullptr, nullptr, readings});
    }
    ~StandInBackend() { ctl_register_backend(type_, saved_); }

private:
    int type_;
    BackendEntry saved_;
};

// Attaches the strip to a plain context without an observer manager, so a test decides exactly
// when a notification arrives.
class StripOnAContext : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.inputs.Set(kConnectedInput, true);
        ctx.maxFeed = 1000;
        ctx.maxSpindleSpeed = 10000;
        ctx.runFlags = RUN_OVERRIDES_ENABLED;
        ctx.feedOverride = 1.0;
        ctx.spindleOverride = 1.0;
        strip.Attach(&ctx, 0);
        strip.show();
        QApplication::processEvents();
    }
    // Covers the whole path in one step: store, queue, then show.
    void Refresh() {
        strip.OnRefresh(&ctx);
        QApplication::processEvents();
    }
    // The context comes before the strip so that it outlives it.
    ControlContext ctx;
    CDlgMachineStatus strip;
};

TEST_F(StripOnAContext, TheQueueGaugeFollowsTheControllersQueueFill) {
    struct Controller {
        int type;
        uint8_t kind;
    };
    for (const Controller c : {Controller{CONTROLLER_STEPPER, KIND_STEPPER}, {CONTROLLER_NETWORKED, KIND_NETWORKED}}) {
        // Lives for one round of the loop, so the first controller's back-end is restored before
        // the second is replaced.
        StandInBackend backend(c.type, stand_in_queue);
        ctx.kind = c.kind;
        // Zero is among the values because it must move the gauge, unlike a missing reading. The
        // last one, 65, is what the simulation check expects to remain.
        for (int fill : {40, 100, 0, 65}) {
            g_queueFill = fill;
            Refresh();
            EXPECT_EQ(strip.QueueGauge().Pos(), fill) << "kind " << int(c.kind);
        }
        // The simulation gives no reading: the gauge stays as it was.
        ctx.kind = KIND_SIMULATION;
        // A gauge that still followed the replaced back-end would show this 10.
        g_queueFill = 10;
        Refresh();
        EXPECT_EQ(strip.QueueGauge().Pos(), 65);
    }
}

TEST_F(StripOnAContext, NextMoveGaugesShowTheDevicesState) {
    StandInBackend backend(CONTROLLER_NEXTMOVE, stand_in_nextmove);
    ctx.kind = KIND_NEXTMOVE;
    g_overload = false;
    Refresh();
    EXPECT_EQ(strip.AirPressureGauge().Pos(), 100);
    EXPECT_EQ(strip.SpindleLoadGauge().Pos(), 50);
    const QImage calm = strip.SpindleLoadGauge().grab().toImage();
    g_overload = true;
    Refresh();
    const QImage overloaded = strip.SpindleLoadGauge().grab().toImage();
    // Overload turns the bar from green to red.
    const int y = calm.height() / 2;
    // The load is 50 percent, so a point a quarter of the way across at mid height lies inside the
    // filled part. The same point is compared in both images.
    EXPECT_EQ(calm.pixelColor(calm.width() / 4, y), QColor(Qt::green));
    EXPECT_EQ(overloaded.pixelColor(overloaded.width() / 4, y), QColor(Qt::red));
}

// The update thread's notifications and refreshes all land behind a busy
// window thread: the texts shown at last are the ones in effect.
TEST_F(StripOnAContext, TheNewestFeedAndSpindleTextsWinBehindABusyWindowThread) {
    strip.OnFeedChanged(10, 0);
    strip.OnSpindleChanged(1000);
    QApplication::processEvents();
    EXPECT_EQ(strip.FeedText(), "10.0");
    EXPECT_EQ(strip.SpindleText(), "1000");
    // From here until the events are processed, four notifications share one pending record and
    // one queued call.
    ctx.feedOverride = 0.5;
    ctx.spindleOverride = 0.5;
    strip.OnRefresh(&ctx);  // the overrides changed: 5.0 and 500
    // The new feed is made with the override of 0.5 already in force, 20 * 0.5 = 10.0, and
    // replaces the pending 5.0.
    strip.OnFeedChanged(20, 0);
    strip.OnSpindleChanged(3000);  // new values: 10.0 and 1500
    ctx.feedOverride = 2.0;
    ctx.spindleOverride = 2.0;
    // The model multiplies the newest raw values, 20 and 3000, by 2.0. Using an already overridden
    // text value would give 20.0 and 3000 instead.
    strip.OnRefresh(&ctx);  // and the overrides again: 40.0 and 6000
    QApplication::processEvents();
    // A refresh without new texts must leave the labels as they are, not blank them.
    Refresh();  // nothing changed since
    EXPECT_EQ(strip.FeedText(), "40.0");
    EXPECT_EQ(strip.SpindleText(), "6000");
    EXPECT_EQ(strip.RefreshesWaiting(), 0);
}

}  // namespace
