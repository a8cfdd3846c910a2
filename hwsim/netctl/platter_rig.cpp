/*
 * Steps a simulated tool platter through time. Each update turns the time since the last one into
 * progress of the turn, the rest at a holder, the swing and the drawbar, then writes the sensor
 * bits from the resulting state. The remaining times are unsigned, so each subtraction is capped
 * to stop at zero.
 */
#include "hwsim/netctl/platter_rig.h"

#include <algorithm>

namespace hwsim {

namespace {

bool bit(const std::array<uint8_t, 3>& bytes, int n) { return (bytes[n / 8] >> (n % 8)) & 1; }

void put(std::array<uint8_t, 8>& bytes, int n, bool on) {
    const auto mask = static_cast<uint8_t>(1u << (n % 8));
    bytes[n / 8] = static_cast<uint8_t>(on ? bytes[n / 8] | mask : bytes[n / 8] & ~mask);
}

}  // namespace

void PlatterRig::update(uint64_t now, const std::array<uint8_t, 3>& outputs, std::array<uint8_t, 8>& inputs) {
    // The first call has no earlier time to measure from and counts as no time passed.
    const uint64_t elapsed = last_ == 0 ? 0 : now - last_;
    last_ = now;
    const int drive = bit(outputs, OUT_FORWARD) ? 1 : bit(outputs, OUT_REVERSE) ? -1 : 0;
    dwellLeft_ -= std::min(dwellLeft_, elapsed);
    if (drive != 0 && turning_ == 0 && dwellLeft_ == 0) {
        turning_ = drive;
        stepDone_ = 0;
    }
    // A turn under way goes on to the next holder while it is driven.
    if (turning_ != 0 && drive != 0) {
        stepDone_ += elapsed;
        if (stepDone_ >= kStepMs) {
            // Adding kHolders keeps the remainder from going negative in reverse: from holder 0,
            // (0 - 1 + 12) % 12 gives 11.
            holder_ = (holder_ + turning_ + kHolders) % kHolders;
            turning_ = 0;
            dwellLeft_ = kDwellMs;
        }
    }
    // The cylinders move only under air.
    const uint64_t underAir = air_ ? elapsed : 0;
    const bool wantIn = bit(outputs, OUT_IN), wantOut = bit(outputs, OUT_OUT);
    if (air_ && ((wantIn && !in_) || (wantOut && in_))) {
        in_ = wantIn;
        swingLeft_ = kSwingMs;
    }
    swingLeft_ -= std::min(swingLeft_, underAir);
    const bool open = bit(outputs, OUT_DRAWBAR);
    if (air_ && open != open_) {
        open_ = open;
        drawbarLeft_ = kDrawbarMs;
    }
    drawbarLeft_ -= std::min(drawbarLeft_, underAir);

    const bool inPosition = turning_ == 0;
    put(inputs, IN_IN_POSITION, inPosition);
    put(inputs, IN_HOME, inPosition && holder_ == 0);
    // Both end sensors of a cylinder stay off until its remaining time is zero, also while missing
    // air holds it midway.
    put(inputs, IN_IS_IN, swingLeft_ == 0 && in_);
    put(inputs, IN_IS_OUT, swingLeft_ == 0 && !in_);
    put(inputs, IN_CLOSED, drawbarLeft_ == 0 && !open_);
    put(inputs, IN_OPEN, drawbarLeft_ == 0 && open_);
    put(inputs, IN_BUTTON, button_);
    put(inputs, IN_AIR, air_);
}

}  // namespace hwsim
