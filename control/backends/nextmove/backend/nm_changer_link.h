#pragma once
// The NextMove device as the table-mount changer sees it (outputs and the
// cover's status bit). Installed while the back-end record owns a connected
// device; it removes itself before the device goes.

#include "control/backends/nextmove/device/cnm.h"
#include "control/tooling/nextmove_changer_link.h"

namespace nextmove {

class NmChangerLink final : public NextMoveChangerLink {
public:
    explicit NmChangerLink(CNM* device);
    ~NmChangerLink() override;
    NmChangerLink(const NmChangerLink&) = delete;
    NmChangerLink& operator=(const NmChangerLink&) = delete;

    void SetOutput(int output, bool on) override { device_->SetOutput(output, on); }
    bool IsStatusBitSet(int bit) const override { return device_->IsStatusBitSet(bit); }

private:
    CNM* device_;
};

}  // namespace nextmove
