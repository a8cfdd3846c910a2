// The link the platter and table-mount changers use to reach the stepper
// device: outputs and images through CPV, the API object for the changer
// axis, and the handler that turns the platter through the device's queue.
#include <memory>
#include <mutex>

#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/stepper_changer_link.h"

namespace stepper {

namespace {

class PvChangerLink final : public StepperChangerLink {
public:
    explicit PvChangerLink(CPV* device) : device_(device) {}

    void SetOutput(int output, bool on) override { device_->SetOutput(output, on); }
    bool IsOutputOn(int output) const override { return device_->OutputOn(output); }
    bool IsInputOn(int input) const override { return device_->InputOn(input); }
    IPravo* Api() const override { return device_->Api(); }
    CommandHandler PlatterCallback() const override { return pv_platter_callback; }
    uint32_t NextCommandNumber() override {
        HwBackendRecord* record = pv_record(device_->Context());
        return record ? hw_next_command_number(*record, nullptr) : 1;
    }
    int32_t TurretMove(void* first, void* second, int32_t message, const TurretMoveRequest& move) override {
        return pv_turret_move(first, second, message, move);
    }
    int32_t TurretAxisFlags() const override {
        PVConfig config;
        device_->GetConfig(config);
        return config.atcAxisType > 0 ? config.atcAxisType - 1 : 0;
    }
    CPV* Device() const { return device_; }

private:
    CPV* device_;
};

std::mutex& link_lock() {
    static std::mutex m;
    return m;
}

std::unique_ptr<PvChangerLink>& installed() {
    static std::unique_ptr<PvChangerLink> link;
    return link;
}

}  // namespace

void pv_install_changer_link(CPV* device) {
    std::lock_guard lock(link_lock());
    auto link = std::make_unique<PvChangerLink>(device);
    set_stepper_changer_link(link.get());
    installed() = std::move(link);
}

void pv_remove_changer_link(CPV* device) {
    std::lock_guard lock(link_lock());
    if (!installed() || installed()->Device() != device) return;
    set_stepper_changer_link(nullptr);
    installed().reset();
}

namespace {

// A changer move that is one card queue item of its own, served by the
// generic poll and stop of queued moves; `fill` writes the item's kind and
// target once the node is queued.
template <typename Fill>
int32_t pv_own_item_move(void* first, void* second, int32_t message, const Fill& fill) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    switch (message) {
    case HM_POLL: return pv_poll_done(ctx);
    case HM_STOP: return pv_stop_check(ctx, node->block);
    case HM_QUEUED: {
        PVQueueItem* item = pv_item_of(node);
        HwBackendRecord* record = pv_record(ctx);
        if (!item || !record) return 1;
        *item = PVQueueItem{};
        item->flags = kPvItemNoOverride;
        item->command = hw_next_command_number(*record, node);
        fill(*ctx, *node, *item);
        return 1;
    }
    case HM_SEND: {
        CPV* d = pv_device(ctx);
        PVQueueItem* item = pv_item_of(node);
        if (!d || !item) return 0;
        node->flags |= 0x1;
        return d->EnqueueCommand(*item) ? 1 : 0;
    }
    default: return 1;
    }
}

}  // namespace

// The platter turns by a card command of its own: value = holder number,
// or -1 to home the platter.
int32_t pv_platter_callback(void* first, void* second, int32_t message) {
    return pv_own_item_move(first, second, message, [](ControlContext& ctx, QueueNode& node, PVQueueItem& item) {
        const auto value = static_cast<int>(reinterpret_cast<intptr_t>(node.block->callback.argument));
        const int stations = ctx.toolChanger ? ctx.toolChanger->stationCount : 12;
        item.kind = PV_ITEM_ATC;
        item.end[0] = value < 0 ? -1.0 : static_cast<double>(value) / (stations > 0 ? stations : 12);
    });
}

// A turret move: a relative move or a home seek on the turret's card axis.
int32_t pv_turret_move(void* first, void* second, int32_t message, const TurretMoveRequest& move) {
    return pv_own_item_move(first, second, message, [&move](ControlContext&, QueueNode&, PVQueueItem& item) {
        item.kind = move.seek ? PV_ITEM_TURRET_SEEK : PV_ITEM_TURRET_MOVE;
        item.end[0] = move.distance;
        item.feed = move.feed;
    });
}

}  // namespace stepper
