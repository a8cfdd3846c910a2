/*
 * Moves the turret forward one station per elapsed step time, catching up on every step due when
 * it is called.
 */
#include "hwsim/netctl/turret_rig.h"

namespace hwsim {

void TurretRig::index_to(int station, uint64_t now) {
    update(now);
    if (station < 1 || station > kStations || station == target_) return;
    if (!indexing()) stepStart_ = now;
    target_ = station;
}

void TurretRig::update(uint64_t now) {
    if (jammed_) stepStart_ = now;
    while (indexing() && now - stepStart_ >= kStepMs) {
        stepStart_ += kStepMs;
        // From 8: 8 % 8 + 1 = 1.
        station_ = station_ % kStations + 1;
    }
}

}  // namespace hwsim
