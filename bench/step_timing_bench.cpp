// Step timing of the stepping engine on each simulated card, in real time:
// the engine thread runs its 25 ms beat on the real clock, the card stamps
// every step. For a constant-feed and a ramped move it reports how far each
// step interval lies from the period the card was commanded (mean, 99th
// percentile, max, in microseconds) and how late the beats came (share of
// beats within 2 ms of their due time, 99th percentile, max).
//
//   step_timing_bench        (takes about 10 s)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "PravoAPI/device/step_device.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "hwsim/pravocard/old_card.h"

namespace {

using namespace pravo;
using Clock = std::chrono::steady_clock;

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
// is the one the card ran at when the step came).
std::vector<double> deviations(const std::vector<hwsim::pravo::StepStamp>& steps, double ticksPerUs) {
    std::vector<double> d;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const double interval = static_cast<double>(steps[i].tick - steps[i - 1].tick);
        d.push_back(std::fabs(interval - static_cast<double>(steps[i].period)) / ticksPerUs);
    }
    return d;
}

template <class Card>
void run(const char* name, double ticksPerUs, double accel) {
    auto card = std::make_shared<Card>();
    hwsim::pravo::set_cards({card});
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    if (device->Open(0) != kOk) {
        std::printf("%s: cannot open\n", name);
        return;
    }
    CStepper& engine = *device->getEngine();
    engine.setDriverMode(3);
    engine.enableAxis(0, true);
    engine.configureAxis(0, CPVFloat(100), CPVFloat::fromDouble(accel), CPVFloat(5), 0, 0, CPVFloat(100), false,
                         CPVFloat(), CPVFloat());
    card->record_steps(0, true);
    std::vector<double> lateness;
    std::uint64_t seenBeat = engine.getBeatCount();
    Clock::time_point lastBeat{};
    auto watchBeats = [&](std::uint32_t id) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (engine.lastCompleted() != id && Clock::now() < end) {
            const std::uint64_t beat = engine.getBeatCount();
            if (beat != seenBeat) {
                const Clock::time_point now = Clock::now();
                if (lastBeat != Clock::time_point{}) {
                    const double late = std::chrono::duration<double, std::milli>(now - lastBeat).count() - 25.0;
                    lateness.push_back(std::max(0.0, late));
                }
                lastBeat = now;
                seenBeat = beat;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    const struct {
        const char* kind;
        double to, feed;
    } moves[] = {{"constant feed", 2, 4}, {"ramped", 20, 60}};  // 4 units/s lies below the start/stop feed
    std::uint32_t id = 0;
    std::size_t stepsBefore = 0;
    for (const auto& m : moves) {
        const double target[8] = {m.to};
        engine.bufferLinearTo(++id, 0x01, target, m.feed, 0);
        watchBeats(id);
        const std::vector<hwsim::pravo::StepStamp> all = card->steps_of(0);
        const std::vector<hwsim::pravo::StepStamp> steps(all.begin() + static_cast<std::ptrdiff_t>(stepsBefore),
                                                         all.end());
        stepsBefore = all.size();
        const Figures f = figures(deviations(steps, ticksPerUs));
        std::printf("%s, %s move: %zu steps, interval deviation mean %.3f us, p99 %.3f us, max %.3f us\n", name, m.kind,
                    steps.size(), f.mean, f.p99, f.max);
    }
    const Figures late = figures(lateness);
    const double within = lateness.empty() ? 0
                                           : 100.0 *
                                                 static_cast<double>(std::count_if(lateness.begin(), lateness.end(),
                                                                                   [](double l) { return l <= 2.0; })) /
                                                 static_cast<double>(lateness.size());
    std::printf("%s: %zu beats, %.1f %% within 2 ms, lateness mean %.3f ms, p99 %.3f ms, max %.3f ms\n", name,
                lateness.size(), within, late.mean, late.p99, late.max);
    engine.setDriverMode(0);
}

}  // namespace

int main() {
    run<hwsim::pravo::OldStepCard>("old card", 5.0 / 16, 200);  // 312500 ticks per second
    run<hwsim::pravo::NewStepCard>("new card", 8.25, 200);      // 8,250,000 base ticks per second
    hwsim::pravo::reset_cards();
    return 0;
}
