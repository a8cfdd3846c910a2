/*
 * Models an output and input box on a parallel port. A rising strobe on the control port makes
 * Strobe() act on the data byte written before it, either setting an output or moving the lock,
 * while ReadStatus() uses the same data byte to pick four inputs without a strobe. Some inputs are
 * derived from outputs and the lock, so they follow the box's state. The public methods take
 * lock_, and the private helpers expect it held.
 */
#include "hwsim/lptbox/lpt_box.h"

namespace hwsim {

namespace {

constexpr uint8_t kStrobe = 0x01;
constexpr uint8_t kUnlockAddress = 15;
constexpr int kResetStrobes = 4;
constexpr int kStatusBit[4] = {6, 7, 5, 4};
// Box addresses of the mechanical model.
constexpr int kStationOut = 6, kDrawbarOut = 10;
constexpr int kInCollet = 0, kStationUpIn = 16, kDrawbarOpenIn = 20, kLockedIn = 23;

}  // namespace

LptBox::LptBox(int unlockClocks) : unlockClocks_(unlockClocks) {}

void LptBox::WriteData(uint8_t value) {
    std::lock_guard guard(lock_);
    data_ = value;
}

void LptBox::WriteControl(uint8_t value) {
    std::lock_guard guard(lock_);
    // Only the change from low to high counts; holding the bit high over several writes strobes
    // once.
    const bool rising = (value & kStrobe) && !(control_ & kStrobe);
    control_ = value;
    if (rising) Strobe();
}

void LptBox::Strobe() {
    ++strobes_;
    const int address = data_ & 15;
    const int level = (data_ >> 7) & 1;
    // The whole byte must be 0x0F: four such strobes in a row lock the box, and 0x8F, with the
    // level bit set, breaks the run.
    resetRun_ = data_ == kUnlockAddress ? resetRun_ + 1 : 0;
    if (resetRun_ >= kResetStrobes) {
        locked_ = true;
        alternations_ = 0;
        lastUnlockLevel_ = -1;
        return;
    }
    if (address == kUnlockAddress) {
        // Unlocking needs the level to change on each strobe, as in 0x8F, 0x0F, 0x8F; a repeated
        // level starts again at 1.
        alternations_ = level != lastUnlockLevel_ ? alternations_ + 1 : 1;
        lastUnlockLevel_ = level;
        if (locked_ && alternations_ >= unlockClocks_) locked_ = false;
        return;
    }
    // While locked, the strobe is ignored and outputs keep their state. Once unlocked, 0x86
    // switches output 6 on and 0x06 switches it off.
    if (!locked_ && address < static_cast<int>(outputs_.size())) outputs_[address] = level != 0;
}

// The caller holds lock_ and has checked the range of n. Derived inputs are answered before
// inputs_, so SetInput() can't change them; input 18, for example, mirrors output 8.
bool LptBox::InputLocked(int n) const {
    if (n == kLockedIn) return locked_;
    if (n >= kStationUpIn && n < kStationUpIn + 4) return outputs_[kStationOut + (n - kStationUpIn)];
    if (n == kDrawbarOpenIn) return outputs_[kDrawbarOut];
    if (n == kInCollet) return toolInCollet_ && !outputs_[kDrawbarOut];
    return inputs_[n];
}

uint8_t LptBox::ReadStatus() const {
    std::lock_guard guard(lock_);
    const int group = data_ & 15;
    uint8_t status = 0;
    for (int i = 0; i < 4; ++i) {
        // Data 5 selects inputs 20 to 23. With only the lock input on, the status is 0x90: 0x10
        // for input 23 and 0x80 for the inverted input 21.
        const int n = group * 4 + i;
        bool line = n < static_cast<int>(inputs_.size()) && InputLocked(n);
        if (i == 1) line = !line;  // BUSY reads inverted at the port
        if (line) status |= static_cast<uint8_t>(1u << kStatusBit[i]);
    }
    return status;
}

uint8_t LptBox::ReadData() const {
    std::lock_guard guard(lock_);
    return data_;
}

uint8_t LptBox::ReadControl() const {
    std::lock_guard guard(lock_);
    return control_;
}

// The port's data and control bytes, the set inputs and the strobe count are kept; only the lock
// state and outputs start over.
void LptBox::PowerCycle() {
    std::lock_guard guard(lock_);
    locked_ = true;
    resetRun_ = alternations_ = 0;
    lastUnlockLevel_ = -1;
    outputs_.fill(false);
}

bool LptBox::Locked() const {
    std::lock_guard guard(lock_);
    return locked_;
}

bool LptBox::Output(int address) const {
    std::lock_guard guard(lock_);
    return address >= 0 && address < static_cast<int>(outputs_.size()) && outputs_[address];
}

int LptBox::StrobeCount() const {
    std::lock_guard guard(lock_);
    return strobes_;
}

void LptBox::SetInput(int n, bool on) {
    std::lock_guard guard(lock_);
    if (n >= 0 && n < static_cast<int>(inputs_.size())) inputs_[n] = on;
}

bool LptBox::Input(int n) const {
    std::lock_guard guard(lock_);
    return n >= 0 && n < static_cast<int>(inputs_.size()) && InputLocked(n);
}

void LptBox::SetToolInCollet(bool held) {
    std::lock_guard guard(lock_);
    toolInCollet_ = held;
}

}  // namespace hwsim
