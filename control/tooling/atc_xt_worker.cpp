// The status worker of the turret kinds: every poll period, while the link
// is in command mode and the changer is not initialising, the board's status
// is read and mirrored into the device's status bits 160..199.
#include "control/tooling/atc_xt.h"
#include "control/tooling/xt_device.h"
#include "platform/sync/app_exit.h"

void CAtcXT::StartWorker() {
    if (workerStarted_ || !hasWorker_) return;
    workerStarted_ = true;
    stop_.reset();
    done_.reset();
    worker_ = std::thread([this] { RunStatusWorker(simulatedWorker_); });
}

void CAtcXT::StopWorker() {
    if (!worker_.joinable()) return;
    stop_.set();
    done_.wait(5000);
    worker_.join();
}

void CAtcXT::RunStatusWorker(bool simulated) {
    platform::Event* events[] = {&platform::app_exit_event(), &stop_};
    while (platform::wait_any(events, static_cast<uint32_t>(pollPeriodMs)) == platform::kWaitTimeout) {
        CAtcXTComm* link = link_.get();
        if (!link || !link->InCommandMode()) continue;
        std::unique_lock held(link->Lock());
        if (!link->InCommandMode() || initialising.load()) continue;
        uint32_t word = 0, extra = 0;
        if (QueryStatus(&word, &extra) != XT_OK) continue;  // a failed poll is skipped
        held.unlock();
        if (XtDevice* d = device) d->WriteTurretStatus(word, static_cast<uint8_t>(extra & 0xFF), simulated);
    }
    done_.set();
}
