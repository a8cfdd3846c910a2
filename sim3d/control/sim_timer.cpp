/*
 * Starts the periodic timers, on a QTimer or through a factory installed beforehand. The factory
 * is looked up at each start, so replacing it leaves running timers as they are. The returned
 * object controls the timer's life: destroying it ends the ticks.
 */
#include "sim3d/control/sim_timer.h"

#include <QTimer>

namespace ko3d {
namespace {

class QtSimTimer : public SimTimer {
public:
    QtSimTimer(QObject* owner, int id, int intervalMs, SimTimerTick tick) : timer_(new QTimer(owner)) {
        QObject::connect(timer_, &QTimer::timeout, [id, tick = std::move(tick)] { tick(id); });
        timer_->start(intervalMs);
    }
    ~QtSimTimer() override { delete timer_.data(); }

private:
    // The QTimer is also a child of the owner, which may delete it first. The QPointer then turns
    // null and the delete in the destructor does nothing, instead of freeing the timer twice.
    QPointer<QTimer> timer_;
};

SimTimerFactory& installed_factory() {
    static SimTimerFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<SimTimer> start_sim_timer(QObject* owner, int id, int intervalMs, SimTimerTick tick) {
    if (installed_factory()) return installed_factory()(owner, id, intervalMs, std::move(tick));
    return std::make_unique<QtSimTimer>(owner, id, intervalMs, std::move(tick));
}

void set_sim_timer_factory(SimTimerFactory factory) { installed_factory() = std::move(factory); }

}  // namespace ko3d
