#pragma once
// The indexing turret of the networked lathe as the controller holds it: the
// turret's station is the controller's tool register (8/6). Writing a
// station there (1-based) starts the turret turning towards it, forward
// only, kStepMs per station; reading the register answers the station the
// turret stands at, the one it left until it has arrived.

#include <cstdint>

namespace hwsim {

class TurretRig {
public:
    static constexpr int kStations = 8;
    static constexpr uint64_t kStepMs = 250;

    // A station outside 1..kStations is refused (the turret stays).
    void index_to(int station, uint64_t now);
    void update(uint64_t now);
    // A jammed turret stays at its station whatever it is told.
    void jam(bool jammed) { jammed_ = jammed; }
    // 1-based.
    int station() const { return station_; }
    bool indexing() const { return target_ != station_; }

private:
    int station_ = 1;
    int target_ = 1;
    uint64_t stepStart_ = 0;
    bool jammed_ = false;
};

}  // namespace hwsim
