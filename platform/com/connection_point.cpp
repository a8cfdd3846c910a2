/*
 * Keeps the registered event handlers in order of registration and calls them for each event
 * fired. The mutex guards the list and the cookie counter, and is released around each handler
 * call.
 */
#include "platform/com/connection_point.h"

#include <algorithm>

namespace platform::com {

std::uint32_t ConnectionPoint::advise(EventHandler handler) {
    std::lock_guard lock(mutex_);
    const std::uint32_t cookie = next_cookie_++;
    // Unsigned wrap-around: after cookie 0xFFFFFFFF the counter becomes 0, which is not a valid
    // cookie, so it moves on to 1.
    if (next_cookie_ == 0) next_cookie_ = 1;
    connections_.push_back({cookie, std::make_shared<EventHandler>(std::move(handler))});
    return cookie;
}

HRESULT ConnectionPoint::unadvise(std::uint32_t cookie) {
    std::lock_guard lock(mutex_);
    const auto removed = std::erase_if(connections_, [cookie](const Connection& c) { return c.cookie == cookie; });
    return removed ? S_OK : CONNECT_E_NOCONNECTION;
}

void ConnectionPoint::fire(DispId event, std::span<const Variant> args) const {
    std::vector<Connection> snapshot;
    {
        std::lock_guard lock(mutex_);
        // The copies share ownership of the handlers, so one that unregisters itself is not
        // destroyed while it runs. Handlers added during this event wait for the next one.
        snapshot = connections_;
    }
    // Handlers run without the lock, so they may advise and unadvise freely;
    // one unregistered by an earlier handler of this same event is skipped.
    for (const Connection& connection : snapshot) {
        bool still_connected = false;
        {
            std::lock_guard lock(mutex_);
            still_connected = std::any_of(connections_.begin(), connections_.end(),
                                          [&](const Connection& c) { return c.cookie == connection.cookie; });
        }
        if (still_connected) (*connection.handler)(event, args);
    }
}

std::size_t ConnectionPoint::connection_count() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

}  // namespace platform::com
