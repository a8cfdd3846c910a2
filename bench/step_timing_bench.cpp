// Step timing of the stepping engine on each simulated card, in real time:
// the engine thread runs its 25 ms beat on the real clock, the card stamps
// every step. For a constant-feed move and for ramped moves it reports how
// far each step interval lies from the period the card was commanded (mean,
// 99th percentile, max, in microseconds). Moves to and fro keep the engine
// busy for at least 1,000 beats, the first of them right after power-up; the
// beats are stamped on the card itself (every engine step begins with the
// input scan), and each one's lateness is how much longer than the period it
// came after the one before. Goals: 99 % of the beats within 2 ms, none later
// than 10 ms; each card's line ends in MET or NOT MET. Beside the engine a
// bare thread sleeps to the same deadlines, whose figures show how late the
// machine itself wakes threads at the moment.
//
//   step_timing_bench        (takes about a minute)
//
// On a shared machine, run it when the machine is quiet, and pin it to a
// free core if that helps: taskset -c 3 step_timing_bench.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PravoAPI/device/step_device.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "hwsim/pravocard/old_card.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace {

using namespace pravo;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMinBeats = 1000;
constexpr double kBeatMs = 25;
constexpr double kOnTimeMs = 2;      // a beat this late still counts as on time
constexpr double kOnTimeShare = 99;  // percent of the beats that must be on time
constexpr double kWorstMs = 10;      // no beat may come later than this

struct Figures {
    double mean = 0, p99 = 0, max = 0;
};

Figures figures(std::vector<double> v) {
    Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    for (const double x : v) f.mean += x;
    f.mean /= static_cast<double>(v.size());
    f.p99 = v[static_cast<std::size_t>(0.99 * static_cast<double>(v.size() - 1))];
    f.max = v.back();
    return f;
}

// |interval - commanded period| per step, in microseconds (a step's period
// is the one the card ran at when the step came), for the steps of one move.
void addDeviations(const std::vector<hwsim::pravo::StepStamp>& steps, std::size_t from, std::size_t to,
                   double ticksPerUs, std::vector<double>& d) {
    for (std::size_t i = from + 1; i < to && i < steps.size(); ++i) {
        const double interval = static_cast<double>(steps[i].tick - steps[i - 1].tick);
        d.push_back(std::fabs(interval - static_cast<double>(steps[i].period)) / ticksPerUs);
    }
}

// A card whose input-scan register stamps the time of every engine step: the
// scan is the first thing each step reads, once per beat.
class BeatStamps : public hwsim::pravo::RegisterWindow {
public:
    BeatStamps(std::shared_ptr<hwsim::pravo::RegisterWindow> card, std::size_t scanOffset)
        : card_(std::move(card)), scanOffset_(scanOffset) {}

    std::size_t length() const override { return card_->length(); }
    std::uint32_t read32(std::size_t offset) override {
        if (offset == scanOffset_) {
            std::lock_guard lock(mutex_);
            beats_.push_back(Clock::now());
        }
        return card_->read32(offset);
    }
    void write32(std::size_t offset, std::uint32_t value) override { card_->write32(offset, value); }
    void write8(std::size_t offset, std::uint8_t value) override { card_->write8(offset, value); }

    std::size_t count() {
        std::lock_guard lock(mutex_);
        return beats_.size();
    }
    std::vector<Clock::time_point> beats() {
        std::lock_guard lock(mutex_);
        return beats_;
    }

private:
    std::shared_ptr<hwsim::pravo::RegisterWindow> card_;
    std::size_t scanOffset_;
    std::mutex mutex_;
    std::vector<Clock::time_point> beats_;
};

// How much later than one period after its predecessor each beat came, in ms.
std::vector<double> lateness(const std::vector<Clock::time_point>& beats) {
    std::vector<double> late;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(beats[i] - beats[i - 1]).count();
        late.push_back(std::max(0.0, ms - kBeatMs));
    }
    return late;
}

// Prints the beat figures of `late` and whether they meet the goals.
void reportBeats(const char* name, const std::vector<double>& late) {
    const Figures f = figures(late);
    const auto onTime = std::count_if(late.begin(), late.end(), [](double l) { return l <= kOnTimeMs; });
    const double within = late.empty() ? 0 : 100.0 * static_cast<double>(onTime) / static_cast<double>(late.size());
    const bool met = late.size() >= kMinBeats && within >= kOnTimeShare && f.max <= kWorstMs;
    std::printf("%s: %zu beats, %.1f %% within %.0f ms, lateness mean %.3f ms, p99 %.3f ms, worst %.3f ms: %s\n", name,
                late.size(), within, kOnTimeMs, f.mean, f.p99, f.max, met ? "MET" : "NOT MET");
}

// A bare thread at the engine thread's priority that sleeps to the same
// 25 ms deadlines beside it and does nothing else: how late this machine
// wakes anyone at the moment, the floor under the engine's own figures.
class ReferenceSleeper {
public:
    ReferenceSleeper()
        : thread_(platform::start_thread(
              [this] {
                  std::uint64_t due = platform::now_ms();
                  while (!stop_.load()) {
                      due += static_cast<std::uint64_t>(kBeatMs);
                      platform::sleep_until_ms(due);
                      beats_.push_back(Clock::now());
                  }
              },
              platform::ThreadPriority::TimeCritical)) {}
    std::vector<Clock::time_point> stop() {
        stop_ = true;
        thread_.join();
        return beats_;
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<Clock::time_point> beats_;
    std::thread thread_;
};

bool waitFor(CStepper& engine, std::uint32_t id) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (engine.lastCompleted() != id) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

template <class Card>
void run(const char* name, double ticksPerUs, double accel, std::size_t scanRegister) {
    auto card = std::make_shared<Card>();
    auto stamps = std::make_shared<BeatStamps>(card, 4 * scanRegister);
    hwsim::pravo::set_cards({stamps});
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    if (device->Open(0) != kOk) {
        std::printf("%s: cannot open\n", name);
        return;
    }
    CStepper& engine = *device->getEngine();
    engine.enableAxis(0, true);
    engine.configureAxis(0, CPVFloat(100), CPVFloat::fromDouble(accel), CPVFloat(5), 0, 0, CPVFloat(100), false,
                         CPVFloat(), CPVFloat());
    engine.setDriverMode(3);
    card->record_steps(0, true);
    ReferenceSleeper reference;

    // The card's step stamps are read once, after the run: copying them
    // while it runs would hold the card, and with it the engine's next beat.
    std::vector<std::size_t> moveEnds;  // step count after each move
    std::size_t steps = 0;
    std::uint32_t id = 0;
    double at = 0;
    auto move = [&](double to, double feed) {
        const double target[8] = {to};
        engine.bufferLinearTo(++id, 0x01, target, feed, 0);
        if (!waitFor(engine, id)) std::printf("%s: move %u did not end\n", name, id);
        steps += static_cast<std::size_t>(std::lround(std::fabs(to - at) * 100));
        moveEnds.push_back(steps);
        at = to;
    };
    move(2, 4);  // 4 units/s lies below the start/stop feed: no ramp; the first move powers up
    for (bool out = true; stamps->count() <= kMinBeats; out = !out) move(out ? 20 : 2, 60);
    engine.setDriverMode(0);
    const std::vector<Clock::time_point> referenceBeats = reference.stop();

    const std::vector<hwsim::pravo::StepStamp> all = card->steps_of(0);
    std::vector<double> constant, ramped;
    for (std::size_t m = 0; m < moveEnds.size(); ++m)
        addDeviations(all, m == 0 ? 0 : moveEnds[m - 1], moveEnds[m], ticksPerUs, m == 0 ? constant : ramped);
    for (const auto& [kind, d] : {std::pair{"constant feed", &constant}, std::pair{"ramped", &ramped}}) {
        const Figures f = figures(*d);
        std::printf("%s, %s moves: %zu step intervals, deviation mean %.3f us, p99 %.3f us, max %.3f us\n", name, kind,
                    d->size(), f.mean, f.p99, f.max);
    }
    reportBeats(name, lateness(stamps->beats()));
    reportBeats("  a bare sleeper beside it (the machine's floor)", lateness(referenceBeats));
}

}  // namespace

int main() {
    std::printf("goals: at least %zu beats, %.0f %% within %.0f ms of their period, none later than %.0f ms\n",
                kMinBeats, kOnTimeShare, kOnTimeMs, kWorstMs);
    run<hwsim::pravo::OldStepCard>("old card", 5.0 / 16, 200, 12);  // 312500 ticks per second; port A
    run<hwsim::pravo::NewStepCard>("new card", 8.25, 200, 212);     // 8,250,000 base ticks per second; input word
    hwsim::pravo::reset_cards();
    return 0;
}
