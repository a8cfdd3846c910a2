#pragma once
// The NextMove device as the changers see it: outputs and status bits for
// the table-mount changer, and for the serial turret also the status image
// its board is mirrored into, the detail text, the turret spindle and the
// input handler chain. Installed while the back-end record owns a connected
// device; it removes itself before the device goes.

#include <functional>
#include <mutex>

#include "control/backends/nextmove/device/cnm.h"
#include "control/tooling/nextmove_changer_link.h"
#include "control/tooling/xt_device.h"

namespace nextmove {

class NmChangerLink final : public NextMoveChangerLink, public XtDevice {
public:
    explicit NmChangerLink(CNM* device);
    ~NmChangerLink() override;
    NmChangerLink(const NmChangerLink&) = delete;
    NmChangerLink& operator=(const NmChangerLink&) = delete;

    void SetOutput(int output, bool on) override { device_->SetOutput(output, on); }
    bool IsStatusBitSet(int bit) const override { return device_->IsStatusBitSet(bit); }

    // XtDevice
    bool IsOutputOn(int output) const override { return device_->IsOutputOn(output); }
    void WriteTurretStatus(uint32_t word, uint8_t extraLow, bool toolInSpindle) override;
    void ClearStatusBit(int bit) override;
    void AddDetailInfo(const std::string& text) override { device_->AddDetailInfo(text.c_str()); }
    bool SpindleInPositionMode() const override;
    double HolderAngle(int index) const override;
    double OrientSpeed() const override;
    void SetTurretInputHandler(std::function<void()> handler) override;

private:
    static void TurretInputHandler(CNM& device);

    CNM* device_;
    std::function<void()> turretInputs_;
    CNM::InputHandler savedInputs_ = nullptr;
};

}  // namespace nextmove
