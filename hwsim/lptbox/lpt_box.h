#pragma once
// The four-station changer's interface box on a parallel port, at register
// level: what the port's data, control and status registers see of it.
//
// The box latches one of its 12 outputs on the rising strobe (control bit
// 0): the data byte's low four bits are the address, bit 7 the level. The
// same low four bits select which group of four of its 24 inputs drives
// status bits 6, 7, 5 and 4 (bit 7, the port's BUSY line, reads inverted as
// on every parallel port). The box is locked after power-on and after four
// strobes in a row with data 15; while locked it ignores outputs. Clocking
// address 15 with alternating levels unlocks it after `unlockClocks`
// alternations. A small mechanical model behind the outputs answers the
// inputs: stations and drawbar follow their outputs, the collet holds a
// tool unless the drawbar is open and nothing was clamped.

#include <array>
#include <cstdint>
#include <mutex>

namespace hwsim {

class LptBox {
public:
    explicit LptBox(int unlockClocks = 6);

    // Port registers.
    void WriteData(uint8_t value);
    void WriteControl(uint8_t value);
    uint8_t ReadStatus() const;
    uint8_t ReadData() const;
    uint8_t ReadControl() const;

    // The box's side.
    void PowerCycle();  // locked, every output off
    bool Locked() const;
    bool Output(int address) const;
    int StrobeCount() const;
    void SetInput(int n, bool on);  // a sensor the model does not drive
    bool Input(int n) const;
    // The collet: whether a tool holder is in the spindle.
    void SetToolInCollet(bool held);

private:
    void Strobe();
    bool InputLocked(int n) const;

    mutable std::mutex lock_;
    int unlockClocks_;
    uint8_t data_ = 0, control_ = 0;
    bool locked_ = true;
    int resetRun_ = 0;      // strobes in a row with data 15
    int alternations_ = 0;  // address-15 clocks with a new level
    int lastUnlockLevel_ = -1;
    int strobes_ = 0;
    std::array<bool, 12> outputs_{};
    std::array<bool, 24> inputs_{};
    bool toolInCollet_ = true;
};

}  // namespace hwsim
