#include "control/backends/nextmove/ui/nm_spindle_link.h"

#include <memory>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"

namespace {

// The orienting kind is the one with a home offset of its own to change.
nextmove::CXTSpindle* orienting_spindle(ControlContext* ctx) {
    nextmove::CNM* device = nextmove::nm_device(ctx);
    nextmove::CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (!spindle || !spindle->SupportsOrientation()) return nullptr;
    return dynamic_cast<nextmove::CXTSpindle*>(spindle);
}

}  // namespace

// The turret's window stays open while the controller restarts or the
// spindle is set up anew, which replaces the spindle object: every call
// looks the spindle up again instead of keeping a pointer to the old one.
std::optional<OrientingSpindleLink> card_spindle_link(ControlContext* ctx) {
    nextmove::CXTSpindle* xt = orienting_spindle(ctx);
    if (!xt) return std::nullopt;
    auto lastOffset = std::make_shared<double>(xt->HomeOffset());
    OrientingSpindleLink link;
    link.homeOffset = [ctx, lastOffset] {
        if (nextmove::CXTSpindle* now = orienting_spindle(ctx)) *lastOffset = now->HomeOffset();
        return *lastOffset;
    };
    link.setHomeOffset = [ctx, lastOffset](double revolutions) {
        nextmove::CXTSpindle* now = orienting_spindle(ctx);
        if (!now) return;
        now->SetHomeOffset(revolutions);
        *lastOffset = revolutions;
    };
    return link;
}
