// The high-speed spindle's warm-up on the test clock: the speed limit of a
// cold spindle, warming, cooling, the periodic saves and what they write,
// the restart after standing, and the operator's answers.
#include <cmath>
#include <ctime>

#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/backends/nextmove/tests/device_fixture.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/nextmove/wire/frame.h"
#include "control/services/common/wall_clock.h"
#include "platform/time/clock.h"

namespace nextmove::testing {
namespace {

constexpr uint32_t kSecond = 1000;
// The clocks the spindle reads, fixed: a PC booted ten minutes ago, and a
// calendar date of 2027.
constexpr uint64_t kBootedTenMinutesAgo = 600000;
constexpr std::time_t kCalendarNow = 1800000000;

// The account alone, tick by tick.
TEST(WarmupAccount, SavesEveryMinuteWhileItChangesAndNeverWhenEmpty) {
    struct Case {
        const char* name;
        bool warming;
        uint32_t accumulatedMs;
        int seconds;
        std::vector<int> saves;  // seconds at which a save is posted (strictly after the minute)
    };
    const Case cases[] = {
        {"warming", true, 0, 130, {1, 62, 123}},
        {"cold and standing with credit", false, 100 * kSecond, 130, {1, 62, 100}},
        {"cold, standing, nothing credited", false, 0, 7200, {}},
    };
    for (const Case& c : cases) {
        WarmupAccount a;
        a.accumulatedMs = c.accumulatedMs;
        a.lastCheck = 1000000;
        std::vector<int> saves;
        for (int s = 1; s <= c.seconds; ++s)
            if (a.Evaluate(1000000 + uint64_t{kSecond} * s, c.warming).save) saves.push_back(s);
        EXPECT_EQ(saves, c.saves) << c.name;
    }
}

// Time the machine stood switched off is standing time even when the
// spindle is already running at warming speed at the first evaluation.
TEST(WarmupAccount, StandingBeforeTheRunNeverCountsAsWarming) {
    for (const uint64_t tick : {uint64_t{60000}, uint64_t{50000000}}) {
        WarmupAccount a;
        const int64_t wall = 1800000000;
        a.Restore(300, false, wall - 1200, wall, tick);
        const WarmupAccount::Change change = a.Evaluate(tick + kSecond, true);
        EXPECT_FALSE(a.warmed) << "restored at tick " << tick;
        EXPECT_FALSE(change.becameWarm) << "restored at tick " << tick;
        EXPECT_EQ(a.accumulatedMs, kSecond) << "the credit ran out while standing; one second of warming since";
    }
}

TEST(WarmupAccount, StandingAfterAFullWarmUp) {
    // 600 s of credit at the default factor 1/6 lasts 3600 s of standing,
    // however long ago the machine started (the tick of the restore).
    struct Case {
        int64_t standingS;
        bool warm;
        uint64_t tick;
    };
    const Case cases[] = {{7200, false, 50000000}, {3540, true, 50000000}, {3601, false, 50000000},
                          {-60, true, 50000000},   {7200, false, 60000},   {3601, false, 60000},
                          {3540, true, 60000},     {7200, false, 0}};
    for (const Case& c : cases) {
        WarmupAccount a;
        const int64_t wall = 1800000000;
        a.Restore(600, true, wall - c.standingS, wall, c.tick);
        const WarmupAccount::Change change = a.Evaluate(c.tick + kSecond, false);
        EXPECT_EQ(a.warmed, c.warm) << c.standingS << " s standing, restored at tick " << c.tick;
        EXPECT_EQ(change.becameCold, !c.warm) << c.standingS << " s standing, restored at tick " << c.tick;
        EXPECT_EQ(change.save, true) << c.standingS << " s standing, restored at tick " << c.tick;
    }
}

TEST(WarmupAccount, RemainingTimeAndSaveTimeTexts) {
    const std::pair<int64_t, const char*> texts[] = {{65 * kSecond, "1 minute and 5 seconds"},
                                                     {120 * kSecond, "2 minutes"},
                                                     {1999, "1 second"},
                                                     {0, "0 seconds"},
                                                     {-5000, "0 seconds"},
                                                     {125 * kSecond, "2 minutes and 5 seconds"}};
    for (const auto& [ms, text] : texts) EXPECT_EQ(warmup_remaining_text(ms), text) << ms;
    const std::pair<const char*, int64_t> times[] = {
        {"1800000000", 1800000000},
        {"5000000000", 5000000000},   // past 2106: needs all 64 bits
        {"-2000000000", 2294967296},  // written by the 32-bit field after 2038
        {"junk", 0}};
    for (const auto& [text, seconds] : times) EXPECT_EQ(warmup_parse_time(text), seconds) << text;
    EXPECT_EQ(warmup_parse_time(warmup_time_text(5000000000)), 5000000000);
}

class Warmup : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        saved_ = kernel_services();
        kernel_services().postMainWindow = [this](uint32_t message, uintptr_t, intptr_t l) {
            if (message == 1272 && l == reinterpret_cast<intptr_t>(&xt45k_save_warmup_state)) ++saves;
        };
    }
    void TearDown() override {
        DeviceTest::TearDown();
        kernel_services() = saved_;
    }

    // The high-speed spindle with drive values equal to revolutions per
    // minute; `warmup` is added to its section.
    CXT45KSpindle& Spindle(const std::string& warmup) {
        card_loaded_before();
        ctx_.maxSpindleSpeed = 10000;
        settings("[Settings]\nNumAxes=3\n[Spindle]\nTechnology=2\nMinSpindleOutputVal=0\nMaxSpindleOutputVal=10000\n" +
                 warmup + "[NMConfig]\nSPU=2000 2000 2000\nPowerDelaySpindle=0\nPowerDelayAmps=0\n");
        EXPECT_TRUE(open_and_configure());
        auto* s = dynamic_cast<CXT45KSpindle*>(device_->Spindle());
        EXPECT_NE(s, nullptr);
        if (platform::ManualClock* manual = dynamic_cast<platform::ManualClock*>(&platform::clock()))
            manual->set_auto_advance(false);
        return *s;
    }

    // The drive value the card was last given on the open-loop channel.
    int LastDriveValue() {
        const nmcard::RequestTrace t = card_.card().last_request();
        if (t.code != 92 || t.transmit.size() < 2) return -1;
        return static_cast<int>(std::lround(bits_float(t.transmit[1]) * 2047.0 / 100.0));
    }

    std::string Saved(const char* key) {
        platform::profile_cache_clear();
        SettingSectionScope section("Spindle");
        return app_settings().GetSettingString(key, "");
    }

    KernelServices saved_;
    int saves = 0;
};

TEST_F(Warmup, ColdSpindleRunsLimitedUntilWarmThenAtFullSpeed) {
    // Set-up waits move the clock; from then on only the test does.
    static platform::ManualClock clock(kBootedTenMinutesAgo, true);
    platform::ScopedClock scoped(clock);
    shell::ScopedWallClock calendar([] { return kCalendarNow; });
    clock.set_auto_advance(true);
    CXT45KSpindle& s = Spindle("MinWarmingSpeed=3000\nMaxSafeColdSpeed=5000\nRequiredWarmupTime(sec)=600\n");
    ASSERT_TRUE(s.Tracking());
    CNM& d = *device_;
    s.Account().lastCheck = platform::now_ms();  // the account starts now, not when set-up ended
    d.OutputImage().Set(0, true);
    d.SetSpindleSpeed(8000);
    EXPECT_EQ(LastDriveValue(), 5000) << "cold: limited to the safe cold speed";
    EXPECT_TRUE(d.IsStatusBitSet(CXT45KSpindle::BIT_AT_WARMING_SPEED));
    for (int second = 1; second < 600; ++second) {
        clock.advance(kSecond);
        s.EvaluateWarmup();
    }
    EXPECT_FALSE(d.IsStatusBitSet(CXT45KSpindle::BIT_WARMED)) << "599 s";
    EXPECT_EQ(saves, 10) << "one save a minute while warming";
    clock.advance(kSecond);
    s.EvaluateWarmup();
    EXPECT_TRUE(d.IsStatusBitSet(CXT45KSpindle::BIT_WARMED));
    EXPECT_EQ(LastDriveValue(), 8000) << "warm: the running speed is applied again";
    EXPECT_EQ(saves, 11) << "becoming warm saves at once";

    xt45k_save_warmup_state(0);
    EXPECT_EQ(Saved("AccumulatedWarmingTime"), "600");
    EXPECT_EQ(Saved("WarmedAtLastCheck"), "1");
    EXPECT_EQ(warmup_parse_time(Saved("LastWarmCheckTime")), kCalendarNow) << "dated by the calendar";
    EXPECT_TRUE(logged("45K: Setting Spindle Warmed to TRUE!"));
}

// The standing time since the save is calendar time, however recently the
// PC started: the tick the account runs on counts only from the boot.
TEST_F(Warmup, RestartCountsTheCalendarTimeStoodWhateverTheUptime) {
    static platform::ManualClock clock(kBootedTenMinutesAgo, true);
    platform::ScopedClock scoped(clock);
    shell::ScopedWallClock calendar([] { return kCalendarNow; });
    constexpr uint64_t kFiftyDays = 50ull * 24 * 3600 * 1000;
    struct Case {
        const char* name;
        uint64_t uptimeMs;
        int64_t stoodS;
        bool warm;
    };
    // A full 600 s account lasts 3600 s of standing at the factor 1/6.
    const Case cases[] = {
        {"booted 10 minutes ago, stood all night", kBootedTenMinutesAgo, 8 * 3600, false},
        {"booted 10 minutes ago, stood 2 hours", kBootedTenMinutesAgo, 7200, false},
        {"booted 10 minutes ago, stood 30 minutes", kBootedTenMinutesAgo, 1800, true},
        {"up 50 days, stood 2 hours", kFiftyDays, 7200, false},
        {"up 50 days, stood 59 minutes", kFiftyDays, 3540, true},
        {"calendar set back an hour", kFiftyDays, -3600, true},
    };
    for (const Case& c : cases) {
        device_.reset();  // the spindle of the last case saves its account on the way out
        if (clock.now_ms() < c.uptimeMs) clock.advance(c.uptimeMs - clock.now_ms());
        clock.set_auto_advance(true);
        CXT45KSpindle& s = Spindle(
            "MinWarmingSpeed=3000\nAccumulatedWarmingTime=600\nWarmedAtLastCheck=1\n"
            "LastWarmCheckTime=" +
            std::to_string(kCalendarNow - c.stoodS) + "\n");
        CNM& d = *device_;
        EXPECT_TRUE(d.IsStatusBitSet(CXT45KSpindle::BIT_WARMED)) << c.name << ": as saved";
        s.EvaluateWarmup();
        EXPECT_EQ(d.IsStatusBitSet(CXT45KSpindle::BIT_WARMED), c.warm) << c.name;
        d.OutputImage().Set(0, true);
        d.SetSpindleSpeed(8000);
        EXPECT_EQ(LastDriveValue(), c.warm ? 8000 : 5000) << c.name << ": a cold spindle runs limited";
    }
}

TEST_F(Warmup, WithoutMinimumWarmingSpeedNothingIsTracked) {
    // Set-up waits move the clock; from then on only the test does.
    static platform::ManualClock clock(kBootedTenMinutesAgo, true);
    platform::ScopedClock scoped(clock);
    clock.set_auto_advance(true);
    CXT45KSpindle& s = Spindle("MaxSafeColdSpeed=5000\n");
    EXPECT_FALSE(s.Tracking());
    device_->OutputImage().Set(0, true);
    device_->SetSpindleSpeed(8000);
    EXPECT_EQ(LastDriveValue(), 8000);
    device_.reset();
    EXPECT_EQ(Saved("AccumulatedWarmingTime"), "") << "nothing written";
}

TEST_F(Warmup, OperatorAnswers) {
    // Set-up waits move the clock; from then on only the test does.
    static platform::ManualClock clock(kBootedTenMinutesAgo, true);
    platform::ScopedClock scoped(clock);
    clock.set_auto_advance(true);
    static bool warmed = true;
    xt45k_set_warmup_window([](WarmupWindowModel& model) {
        model.pauseAfter = model.pauseBoxTicked;
        return warmed ? 1 : 0;
    });
    CXT45KSpindle& s = Spindle("MinWarmingSpeed=3000\n");
    CNM& d = *device_;
    // The back-end's output switch, as far as the warm-up uses it.
    static CNM* device = nullptr;
    device = &d;
    static ControllerOps ops{};
    ops.ops_set_output = [](ControlContext*, int n, int on) { return device->SetOutput(n, on != 0) ? 1 : 0; };
    ops.ops_function_allowed = [](ControlContext*, int, int allowed) { return allowed; };
    ctx_.ops = &ops;
    ctx_.validOutputs.Set(0, true);
    s.InstallHooks();
    struct Case {
        const char* name;
        int mode, answer;
        bool window, go, handled, spindleOn;
    };
    const Case cases[] = {
        {"warm up now", 0, shell::IDYES, true, true, true, true},
        {"warm up now, window stopped", 0, shell::IDYES, false, false, false, false},
        {"continue speed limited", 0, shell::IDNO, true, true, true, false},
        {"cancel", 0, shell::IDCANCEL, true, false, false, false},
        {"always speed limited", 1, 0, true, true, true, false},
        {"always warm up", 2, 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        d.SetStatusBit(CXT45KSpindle::BIT_HANDLED, false);
        d.SetOutput(0, false);
        presenter_.shown.clear();
        if (c.mode == 0) presenter_.answers = {c.answer};
        s.promptMode = c.mode;
        warmed = c.window;
        EXPECT_EQ(s.PromptWarmup(&ctx_), c.go ? 1 : 0) << c.name;
        EXPECT_EQ(presenter_.shown.size(), c.mode == 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(d.IsStatusBitSet(CXT45KSpindle::BIT_HANDLED), c.handled) << c.name;
        EXPECT_EQ(d.IsOutputOn(0), c.spindleOn) << c.name;
    }
    xt45k_set_warmup_window(nullptr);
}

}  // namespace
}  // namespace nextmove::testing

namespace nextmove::testing {
namespace {

TEST_F(Warmup, OptionsAndSetupWindowReachTheSpindle) {
    static platform::ManualClock clock(kBootedTenMinutesAgo, true);
    platform::ScopedClock scoped(clock);
    clock.set_auto_advance(true);
    CXT45KSpindle& s = Spindle("MinWarmingSpeed=3000\nWarmupOptions=32\n");
    EXPECT_EQ(s.EditWarmupOptions(), 0) << "no window, nothing changes";
    static int answer = 0;
    xt45k_set_options_window([](WarmupOptionsModel& m) {
        m.promptMode = 2;
        m.options |= CXT45KSpindle::OPT_CONTINUE;
        return answer;
    });
    answer = 2;  // Cancel keeps everything
    EXPECT_EQ(s.EditWarmupOptions(), 2);
    EXPECT_EQ(s.promptMode, 0);
    EXPECT_EQ(Saved("SuppressPrompt"), "");
    answer = 1;
    EXPECT_EQ(s.EditWarmupOptions(), 1);
    EXPECT_EQ(s.promptMode, 2);
    EXPECT_EQ(s.options, CXT45KSpindle::OPT_CONTINUE | CXT45KSpindle::OPT_PAUSE_AFTER);
    EXPECT_EQ(Saved("SuppressPrompt"), "2");
    EXPECT_EQ(Saved("WarmupOptions"), "32") << "the option bits are not written";
    xt45k_set_options_window(nullptr);

    // While tracked, the spindle dialog of the controller is the warm-up one.
    static ControllerOps ops{};
    ops.ops_spindle_dialog = [](ControlContext*) { return 11; };
    ctx_.ops = &ops;
    s.InstallHooks();
    EXPECT_EQ(ctl_spindle_dialog(&ctx_), 11) << "no set-up window: the previous dialog";
    xt45k_set_spindle_setup_window([](ControlContext*) { return 22; });
    EXPECT_EQ(ctl_spindle_dialog(&ctx_), 22);
    xt45k_set_spindle_setup_window(nullptr);
}

}  // namespace
}  // namespace nextmove::testing
