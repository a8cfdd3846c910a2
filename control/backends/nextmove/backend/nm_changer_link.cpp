#include "control/backends/nextmove/backend/nm_changer_link.h"

#include <atomic>

#include "control/backends/nextmove/device/nm_spindle_xt.h"

namespace nextmove {

namespace {
constexpr int kToolInSpindle = 111;
// Status word bit 23 of the turret board: its sensor sees no tool in the
// spindle.
constexpr uint32_t kBoardSpindleEmpty = 1u << 23;

// The link whose turret handler the device's input handler calls (the
// handler is a plain function of the device).
std::atomic<NmChangerLink*> g_turretLink{nullptr};
}  // namespace

NmChangerLink::NmChangerLink(CNM* device) : device_(device) {
    set_nextmove_changer_link(this);
    set_xt_device(this);
}

NmChangerLink::~NmChangerLink() {
    SetTurretInputHandler({});
    // Another device may have connected since: only our own link is removed.
    if (nextmove_changer_link() == this) set_nextmove_changer_link(nullptr);
    if (xt_device() == this) set_xt_device(nullptr);
}

void NmChangerLink::WriteTurretStatus(uint32_t word, uint8_t extraLow, bool toolInSpindle) {
    std::lock_guard image(device_->InputImageLock());
    for (int i = 0; i < 32; ++i) device_->SetStatusBit(160 + i, (word >> i) & 1u);
    for (int i = 0; i < 8; ++i) device_->SetStatusBit(192 + i, (extraLow >> i) & 1u);
    if (toolInSpindle) {
        device_->SetStatusBit(kToolInSpindle, true);
    } else if (device_->Config().inMap[kToolInSpindle] == 0) {
        // No tool-detect switch wired to the card: the board's own spindle
        // sensor tells the collet checks whether a tool is held.
        device_->SetStatusBit(kToolInSpindle, (word & kBoardSpindleEmpty) == 0);
    }
}

void NmChangerLink::ClearStatusBit(int bit) {
    std::lock_guard image(device_->InputImageLock());
    device_->SetStatusBit(bit, false);
}

bool NmChangerLink::SpindleInPositionMode() const {
    CSpindle* spindle = device_->Spindle();
    return spindle && spindle->IsPositionMode();
}

double NmChangerLink::HolderAngle(int index) const {
    const auto* spindle = dynamic_cast<const CXTSpindle*>(device_->Spindle());
    return spindle ? spindle->HolderLockAngle(index) : 0.0;
}

double NmChangerLink::OrientSpeed() const {
    const auto* spindle = dynamic_cast<const CXTSpindle*>(device_->Spindle());
    return spindle ? spindle->HomeOffsetFeed() : 0.0;
}

void NmChangerLink::SetTurretInputHandler(std::function<void()> handler) {
    std::lock_guard image(device_->InputImageLock());
    if (handler && !turretInputs_) {
        savedInputs_ = device_->GetInputHandler();
        device_->SetInputHandler(&NmChangerLink::TurretInputHandler);
        g_turretLink = this;
    } else if (!handler && turretInputs_) {
        device_->SetInputHandler(savedInputs_);
        if (g_turretLink == this) g_turretLink = nullptr;
    }
    turretInputs_ = std::move(handler);
}

void NmChangerLink::TurretInputHandler(CNM& device) {
    NmChangerLink* link = g_turretLink.load();
    if (!link || link->device_ != &device) {
        CNM::StandardInputHandler(device);
        return;
    }
    if (link->turretInputs_) link->turretInputs_();
    if (link->savedInputs_) link->savedInputs_(device);
}

}  // namespace nextmove
