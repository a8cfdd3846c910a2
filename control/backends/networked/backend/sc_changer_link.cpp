/*
 * Gives the networked changers access to one CSiegCtl by forwarding each request to the device,
 * its wrapper or the turret handler. At most one link is installed at a time: a static pointer
 * owns it, while the tooling side is given the raw pointer. Installing and removing both run under
 * one mutex. The link does not own the device, which must therefore outlive it.
 */
#include "control/backends/networked/backend/sc_changer_link.h"

#include <memory>
#include <mutex>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/queue_node.h"
#include "control/tooling/networked_changer_link.h"

namespace networked {

namespace {

class ScChangerLink final : public NetworkedChangerLink {
public:
    explicit ScChangerLink(CSiegCtl* device) : device_(device) {}

    bool SetOutput(int output, bool on) override { return device_->SetOutput(output, on); }
    bool IsOutputOn(int output) const override { return device_->OutputOn(output); }
    bool IsInputOn(int input) const override { return device_->InputOn(input); }
    InputHook ReplaceInputHook(InputHook hook) override { return device_->ReplaceChangerHook(std::move(hook)); }
    bool ReadToolPosition(int32_t& position) override {
        SiegWrapper* wrapper = device_->Wrapper();
        // Without a wrapper the read fails and the position is left untouched.
        return wrapper && wrapper->GetCurrentTool(position);
    }
    int32_t TurretIndex(void* first, void* second, int32_t message, int station) override {
        return sc_turret_index_handler(first, second, message, station);
    }
    CSiegCtl* Device() const { return device_; }

private:
    CSiegCtl* device_;
};

std::mutex& link_lock() {
    static std::mutex m;
    return m;
}

std::unique_ptr<ScChangerLink>& installed() {
    static std::unique_ptr<ScChangerLink> link;
    return link;
}

}  // namespace

void sc_install_changer_link(CSiegCtl* device) {
    std::lock_guard lock(link_lock());
    auto link = std::make_unique<ScChangerLink>(device);
    // The new pointer is registered before the move destroys the old link, so the registered one
    // never points at a deleted object.
    set_networked_changer_link(link.get());
    installed() = std::move(link);
}

// Another device may have connected since: only its own link goes.
void sc_remove_changer_link(CSiegCtl* device) {
    std::lock_guard lock(link_lock());
    if (!installed() || installed()->Device() != device) return;
    // Unregister first, then drop the hook from the device, and only then free the link.
    set_networked_changer_link(nullptr);
    device->ReplaceChangerHook(nullptr);
    installed().reset();
}

}  // namespace networked
