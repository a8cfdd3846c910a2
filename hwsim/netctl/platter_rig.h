#pragma once
// The twelve-holder tool platter of the networked mill as the controller's
// raw inputs and outputs see it. Outputs (raw bits): 8 turn forward, 9 turn
// in reverse, 10 swing in, 11 swing out, 12 open the drawbar. Inputs (raw
// bits): 8 home (holder 0 in position), 9 platter in, 10 platter out, 11 a
// holder in position, 12 drawbar closed, 13 drawbar open, 14 the drawbar
// button on the head (pressed by hand), 15 air pressure present. The swing
// and the drawbar are air cylinders: without air they stay where they are
// (and finish their move once air is back). The platter takes
// its time: while a turn output is on it rests kDwellMs at each holder (the
// control switches the turn off there) and takes kStepMs to the next one,
// the in-position input off on the way; a swing takes kSwingMs, the drawbar
// kDrawbarMs.

#include <array>
#include <cstdint>

namespace hwsim {

class PlatterRig {
public:
    static constexpr int kHolders = 12;
    static constexpr uint64_t kStepMs = 300, kDwellMs = 200;
    static constexpr uint64_t kSwingMs = 300, kDrawbarMs = 150;

    enum Output : int { OUT_FORWARD = 8, OUT_REVERSE = 9, OUT_IN = 10, OUT_OUT = 11, OUT_DRAWBAR = 12 };
    enum Input : int {
        IN_HOME = 8,
        IN_IS_IN = 9,
        IN_IS_OUT = 10,
        IN_IN_POSITION = 11,
        IN_CLOSED = 12,
        IN_OPEN = 13,
        IN_BUTTON = 14,
        IN_AIR = 15,
    };

    // Moves the rig on to `now` under the outputs the controller drives
    // (3 bytes, raw bits 0-23) and writes its inputs (raw bits 8-13).
    void update(uint64_t now, const std::array<uint8_t, 3>& outputs, std::array<uint8_t, 8>& inputs);

    // Someone holds the drawbar button down (or lets it go); the shop air
    // fails (or comes back).
    void press_button(bool down) { button_ = down; }
    void set_air(bool present) { air_ = present; }

    int holder() const { return holder_; }
    bool in_position() const { return turning_ == 0; }

private:
    uint64_t last_ = 0;
    int holder_ = 0;
    int turning_ = 0;        // +1 forward, -1 reverse, 0 at a holder
    uint64_t stepDone_ = 0;  // ms turned towards the next holder
    uint64_t dwellLeft_ = 0;
    bool in_ = true;  // where the swing is (or is heading)
    uint64_t swingLeft_ = 0;
    bool open_ = false;
    uint64_t drawbarLeft_ = 0;
    bool button_ = false;
    bool air_ = true;
};

}  // namespace hwsim
