/*
 * Wraps one UDP socket descriptor that its object owns. open() creates and binds it, the send,
 * wait and receive calls use it, and close() or the destructor gives it back. A value of -1 in fd_
 * means closed, and each call tests for that before using the descriptor. Endpoints are converted
 * to and from network byte order only at the system calls.
 */
#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

sockaddr_in to_sockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

Ipv4Endpoint from_sockaddr(const sockaddr_in& address) {
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace

UdpSocket::~UdpSocket() { close(); }

// The source is left at -1, so only one object ever closes the descriptor.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int UdpSocket::open(const Ipv4Endpoint& local) {
    close();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_in address = to_sockaddr(local);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because the close() below may overwrite errno.
        int error = errno;
        ::close(fd);
        return error;
    }
    fd_ = fd;
    return 0;
}

void UdpSocket::shutdown_both() {
    // fd_ is kept, so is_open() stays true and close() is still needed to release the descriptor.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void UdpSocket::close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

int UdpSocket::send_to(const void* data, size_t size, const Ipv4Endpoint& to) {
    if (fd_ < 0) return EBADF;
    sockaddr_in address = to_sockaddr(to);
    ssize_t sent = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (sent < 0) return errno;
    return static_cast<size_t>(sent) == size ? 0 : EMSGSIZE;
}

UdpSocket::Wait UdpSocket::wait_readable(int timeout_ms) {
    if (fd_ < 0) return Wait::Failed;
    // As poll defines it, a timeout of 0 only looks and a negative one waits without limit.
    pollfd entry{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // An error flag alone means failure, but when POLLIN is set too the result is Readable, so
    // waiting data can still be fetched.
    if (ready < 0 || (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)) && !(entry.revents & POLLIN)))
        return Wait::Failed;
    return ready == 0 ? Wait::TimedOut : Wait::Readable;
}

long UdpSocket::receive_from(void* data, size_t capacity, Ipv4Endpoint& from) {
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t received = ::recvfrom(fd_, data, capacity, 0, reinterpret_cast<sockaddr*>(&address), &length);
    if (received < 0) return -1;
    // Set only after a successful read; on failure the caller's `from` keeps its old value.
    from = from_sockaddr(address);
    return static_cast<long>(received);
}

Ipv4Endpoint UdpSocket::local_endpoint() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    return from_sockaddr(address);
}

}  // namespace platform
