#pragma once
// The host's poll: runs the channel's periodic step, follows the link,
// tells the host through its callback which items changed, keeps the tool
// and run clocks, serves the controller's M, S and T requests and turns the
// soft PLC's command bytes into item writes and executes.

#include <cstdint>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

constexpr int32_t kIdentityChanged = 256;

// One poll: 256 once when the controller's identity changed, else 0.
int32_t HostPoll(Broker& broker);

// What every step of the poll works with.
struct PollContext {
    Broker& b;
    NCSharedMemory& m;
    NCSharedMemory& base;
    HostPollState& s;

    NCChannelRecord& c() { return m.channels[0]; }
    NCChannelRecord& cb() { return base.channels[0]; }
    void notify(int cls, int id, int sub = 0, int index = 0) const {
        if (b.notify) b.notify(cls, id, sub, index);
    }
    // True when the field differs from its baseline, which then takes it.
    template <typename T>
    static bool changed(T& now, T& was) {
        const T value = load_shared(now);
        if (value == was) return false;
        was = value;
        return true;
    }
    template <typename T>
    void notify_change(T& now, T& was, int cls, int id, int index = 0) const {
        if (changed(now, was)) notify(cls, id, 0, index);
    }
};

// Object-model operations of the poll; their statuses are not passed on.
int32_t poll_query(int cls, int id, int index = 0);
int32_t poll_execute(int cls, int id, int index = 0);
template <typename T>
int32_t poll_write(int cls, int id, T value, int index = 0, int sub = 0) {
    return ServeRequest({NC_OP_WRITE, static_cast<uint8_t>(cls), static_cast<uint8_t>(id), static_cast<uint8_t>(sub),
                         static_cast<uint8_t>(index)},
                        &value);
}
// Writes as the host's typed exports do: the write notifies.
template <typename T>
void export_write(int cls, int id, T value, int index = 0) {
    ItemWrite({cls, id, 0, index}, &value, sizeof value);
}

// The steps in their own files.
void poll_clocks(PollContext& p);
void poll_start_cutting_clock(PollContext& p);
void poll_requests(PollContext& p);
void poll_plc(PollContext& p);

}  // namespace nolvex
