#pragma once
// Events: an object offers one connection point per outgoing (event)
// interface; a client registers a callback there and receives every event
// fired, by dispatch id with its arguments, until it unregisters.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/com/dispatch.h"

namespace platform::com {

using EventHandler = std::function<void(DispId event, std::span<const Variant> args)>;

class ConnectionPoint {
public:
    explicit ConnectionPoint(const Guid& event_interface) : event_interface_(event_interface) {}

    const Guid& event_interface() const { return event_interface_; }

    // Registers `handler`; the cookie (never 0) unregisters it.
    std::uint32_t advise(EventHandler handler);
    // CONNECT_E_NOCONNECTION when the cookie is not registered.
    HRESULT unadvise(std::uint32_t cookie);

    // Calls every handler in the order registered. A handler may unregister
    // itself or others meanwhile; those already called are not called again.
    void fire(DispId event, std::span<const Variant> args = {}) const;

    std::size_t connection_count() const;

private:
    struct Connection {
        std::uint32_t cookie;
        std::shared_ptr<EventHandler> handler;
    };

    Guid event_interface_;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
    std::uint32_t next_cookie_ = 1;
};

class IConnectionPointContainer : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    // The connection point of event interface `iid`, sharing the object's
    // ownership; CONNECT_E_NOCONNECTION when the object fires no such events.
    virtual HRESULT find_connection_point(const Guid& iid, std::shared_ptr<ConnectionPoint>* point) = 0;
};

}  // namespace platform::com
