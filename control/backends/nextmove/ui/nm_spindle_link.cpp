#include "control/backends/nextmove/ui/nm_spindle_link.h"

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"

std::optional<OrientingSpindleLink> card_spindle_link(ControlContext* ctx) {
    nextmove::CNM* device = nextmove::nm_device(ctx);
    nextmove::CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (!spindle || !spindle->SupportsOrientation()) return std::nullopt;
    // The orienting kind is the one with a home offset of its own to change.
    auto* xt = dynamic_cast<nextmove::CXTSpindle*>(spindle);
    if (!xt) return std::nullopt;
    OrientingSpindleLink link;
    link.homeOffset = [xt] { return xt->HomeOffset(); };
    link.setHomeOffset = [xt](double revolutions) { xt->SetHomeOffset(revolutions); };
    return link;
}
