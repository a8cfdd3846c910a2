#pragma once
// The render window's WM_TIMER: a periodic timer with an id. The program
// runs it on a QTimer; tests install a factory whose timers they step by
// hand, so no test waits for real 55 ms ticks.

#include <functional>
#include <memory>

class QObject;

namespace ko3d {

inline constexpr int kSimTimerId = 3;
inline constexpr int kSimTimerIntervalMs = 55;

class SimTimer {
public:
    virtual ~SimTimer() = default;
};

using SimTimerTick = std::function<void(int timerId)>;
// Makes a running timer that calls tick(id) every intervalMs on the owner's
// thread until it is destroyed.
using SimTimerFactory =
    std::function<std::unique_ptr<SimTimer>(QObject* owner, int id, int intervalMs, SimTimerTick tick)>;

std::unique_ptr<SimTimer> start_sim_timer(QObject* owner, int id, int intervalMs, SimTimerTick tick);
// Replaces the QTimer for the timers started from now on; null restores it.
void set_sim_timer_factory(SimTimerFactory factory);

}  // namespace ko3d
