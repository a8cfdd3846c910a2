#pragma once
// One non-blocking UDP/IPv4 socket: bind, send to an endpoint, wait for a
// datagram with a time-out, receive it with its sender. Errors are errno
// values; nothing is logged.

#include <cstddef>
#include <cstdint>

#include "platform/net/ipv4.h"

namespace platform {

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates a non-blocking socket bound to `local`; 0 or the errno value.
    // Any previous socket of this object is closed first.
    int open(const Ipv4Endpoint& local);
    bool is_open() const { return fd_ >= 0; }
    void shutdown_both();
    void close();

    // 0 when the whole datagram went out, else the errno value.
    int send_to(const void* data, size_t size, const Ipv4Endpoint& to);

    enum class Wait { Readable, TimedOut, Failed };
    Wait wait_readable(int timeout_ms);

    // One datagram of at most `capacity` bytes (a longer one is cut); the
    // length, or -1 with errno kept when nothing could be read.
    long receive_from(void* data, size_t capacity, Ipv4Endpoint& from);

    // For waiting on several sockets at once (poll); -1 when closed.
    int native_handle() const { return fd_; }

    // The bound endpoint (the port the system chose when bound to port 0).
    Ipv4Endpoint local_endpoint() const;

private:
    int fd_ = -1;
};

}  // namespace platform
