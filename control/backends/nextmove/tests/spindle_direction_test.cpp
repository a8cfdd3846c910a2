// Reversing a turning spindle and starting a reversed spindle again on the
// sample door machine: the spindle must never be driven while it still turns
// the other way, nor start forward for a moment when it should run reverse.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "control/backends/nextmove/tests/nm_operator_fixture.h"
#include "control/kernel/core/control_context.h"
#include "platform/time/clock.h"

namespace nextmove::testing {
namespace {

// The card input the spindle's rotation sensor drives (the device's input
// 113, which keeps "spindle turning", 222, on), and the card output of the
// spindle direction (the device's output 8: on is reverse).
constexpr int kTurningInput = 13, kReverseOutput = 2;
constexpr const char* kStopWait = "Waiting for Spindle to Stop Rotating...";
// Longer than any progress wait of the back-end.
constexpr uint64_t kBeyondEveryWaitMs = 60000;

// Real time, except that the thread which made the clock may skip ahead: a
// wait there times out at its next look while the machine's and the card's
// threads keep real time, so nothing else sees the jump.
class SkippingClock : public platform::Clock {
public:
    SkippingClock() : real_(platform::clock()), skipper_(std::this_thread::get_id()) {}

    uint64_t now_ms() override { return real_.now_ms() + Skipped(); }
    void sleep_ms(uint32_t ms) override { real_.sleep_ms(ms); }
    void wait_until(std::unique_lock<std::mutex>& lock, platform::WaitWake& wake, uint64_t deadline_ms) override {
        const uint64_t skipped = Skipped();
        real_.wait_until(lock, wake, deadline_ms > skipped ? deadline_ms - skipped : 0);
    }

    void Skip(uint64_t ms) { skipped_ += ms; }
    void BackToRealTime() { skipped_ = 0; }

private:
    uint64_t Skipped() const { return std::this_thread::get_id() == skipper_ ? skipped_.load() : 0; }

    platform::Clock& real_;
    std::thread::id skipper_;
    std::atomic<uint64_t> skipped_{0};
};

// The spindle and direction outputs as the device holds them after every
// switch the kernel asks of the back-end, the back-end's own nested
// switches included.
class SwitchRecorder {
public:
    explicit SwitchRecorder(ControlContext* ctx) : ctx_(ctx), original_(ctx->ops), ops_(*original_) {
        active_ = this;
        ops_.ops_set_output = &Record;
        ctx_->ops = &ops_;
    }
    ~SwitchRecorder() {
        ctx_->ops = original_;
        active_ = nullptr;
    }
    SwitchRecorder(const SwitchRecorder&) = delete;
    SwitchRecorder& operator=(const SwitchRecorder&) = delete;

    // Spindle on, reverse on.
    const std::vector<std::pair<bool, bool>>& States() const { return states_; }

private:
    static int Record(ControlContext* ctx, int n, int on) {
        const int result = active_->original_->ops_set_output(ctx, n, on);
        CNM* device = nm_device(ctx);
        active_->states_.emplace_back(device->IsOutputOn(0), device->IsOutputOn(8));
        return result;
    }

    static inline SwitchRecorder* active_ = nullptr;
    ControlContext* ctx_;
    const ControllerOps* original_;
    ControllerOps ops_;
    std::vector<std::pair<bool, bool>> states_;
};

class SpindleDirection : public NmOperatorRun {
protected:
    void OnProgressLook() override {
        if (runOut.exchange(false)) clock_.Skip(kBeyondEveryWaitMs);
    }

    // The door machine with its door locked and air on, so that the spindle
    // may start.
    void StartReadyMachine() {
        StartDoorMachine();
        Input(kLockedInput, true);
        Input(kAirInput, true);
    }
    // The spindle switched on forward and seen turning.
    void SpindleTurningForward() {
        ASSERT_EQ(ctl_set_output(ctx_, 0, 1), 1);
        Input(kTurningInput, true);
        CNM* device = nm_device(ctx_);
        ASSERT_TRUE(platform::testing::eventually([&] { return device->IsStatusBitSet(222); }));
    }
    // Whether `text` was among the waits after the first `from`: each case
    // must show its own wait, not one left from an earlier case.
    bool Waited(const std::string& text, size_t from) {
        const std::vector<std::string> waits = Waits();
        return std::find(waits.begin() + static_cast<std::ptrdiff_t>(std::min(from, waits.size())), waits.end(),
                         text) != waits.end();
    }

    // The wait that has begun runs out of time at its next look.
    std::atomic<bool> runOut{false};
    SkippingClock clock_;

private:
    platform::ScopedClock useClock_{clock_};
};

BitSet512 SpindleReverse() {
    BitSet512 outputs;
    outputs.Set(0, true);
    outputs.Set(8, true);
    return outputs;
}

// Reversing a turning spindle stops it and starts it again only once it has
// stopped; while it still turns (the operator cancelled the wait, or it ran
// out) it stays off and the switch fails, whether the operator reversed it or
// a resume restores the reversed spindle.
TEST_F(SpindleDirection, ReversingATurningSpindleRestartsItOnlyOnceItHasStopped) {
    enum class Machine { Stops, OperatorCancels, WaitTimesOut };
    struct Case {
        const char* name;
        bool resume;
        Machine machine;
        int result;
        bool spindleOn;
    };
    const Case cases[] = {
        {"reverse, spindle stops", false, Machine::Stops, 1, true},
        {"reverse, operator cancels", false, Machine::OperatorCancels, 0, false},
        {"reverse, wait times out", false, Machine::WaitTimesOut, 0, false},
        {"resume, spindle stops", true, Machine::Stops, 1, true},
        {"resume, operator cancels", true, Machine::OperatorCancels, 0, false},
        {"resume, wait times out", true, Machine::WaitTimesOut, 0, false},
    };
    StartReadyMachine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cancel = false;
        ASSERT_EQ(ctl_set_output(ctx_, 8, 0), 1);
        SpindleTurningForward();
        onWait = [&](const std::string& text) {
            if (text != kStopWait) return;
            if (c.machine == Machine::Stops) Input(kTurningInput, false);
            if (c.machine == Machine::OperatorCancels) cancel = true;
            if (c.machine == Machine::WaitTimesOut) runOut = true;
        };
        const size_t waitsBefore = Waits().size();
        const int result = c.resume ? ctl_set_outputs(ctx_, SpindleReverse()) : ctl_set_output(ctx_, 8, 1);
        onWait = nullptr;
        clock_.BackToRealTime();

        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(Waited(kStopWait, waitsBefore));
        EXPECT_EQ(CardOutput(kSpindleOutput), c.spindleOn);
        EXPECT_EQ(ctl_output_is_on(ctx_, 0), c.spindleOn);
        EXPECT_TRUE(CardOutput(kReverseOutput));
        // The next case starts from a spindle that is off and still.
        cancel = false;
        ASSERT_EQ(ctl_set_output(ctx_, 0, 0), 1);
        Input(kTurningInput, false);
    }
}

// A resume that restores a reversed spindle sets the direction before the
// spindle comes on: it never runs forward, not even for a moment.
TEST_F(SpindleDirection, ResumingAReversedSpindleNeverStartsItForward) {
    StartReadyMachine();
    SwitchRecorder recorder(ctx_);
    EXPECT_EQ(ctl_set_outputs(ctx_, SpindleReverse()), 1);
    ASSERT_FALSE(recorder.States().empty()) << "the resume must switch through the back-end";
    for (const auto& [spindle, reverse] : recorder.States()) EXPECT_FALSE(spindle && !reverse);
    EXPECT_TRUE(CardOutput(kSpindleOutput));
    EXPECT_TRUE(CardOutput(kReverseOutput));
}

}  // namespace
}  // namespace nextmove::testing
