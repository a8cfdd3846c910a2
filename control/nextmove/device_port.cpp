/*
 * Exchanges frames with a device through a local socket, with one mutex guarding the descriptor.
 * open must succeed before control can send a request and wait for its reply. wait_event blocks
 * for an incoming frame outside the mutex, and interrupt ends that wait from another thread.
 */
#include "control/nextmove/device_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include "control/nextmove/wire/runtime_folder.h"

namespace nextmove {

DevicePort::~DevicePort() { close(); }

bool DevicePort::open(const std::string& device_name) {
    std::lock_guard guard(mutex_);
    // Opening twice keeps the existing connection, even if another device name is given.
    if (fd_ >= 0) return true;
    auto path = device_socket_path(device_name);
    if (!path) return false;
    fd_ = connect_unix(path->string());
    calls_ = 0;
    return fd_ >= 0;
}

void DevicePort::close() {
    std::lock_guard guard(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DevicePort::is_open() const {
    std::lock_guard guard(mutex_);
    return fd_ >= 0;
}

bool DevicePort::control(uint32_t code, const Bytes& input, Bytes& output) {
    std::lock_guard guard(mutex_);
    if (fd_ < 0) return false;
    ++calls_;
    Bytes request = WordWriter().put(code).take();
    request.insert(request.end(), input.begin(), input.end());
    Bytes reply;
    if (!send_frame(fd_, request) || !receive_frame(fd_, reply) || reply.size() < 4) {
        // A broken connection stays broken: the card is gone.
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    uint32_t ok = 0;
    WordReader(reply).get(ok);
    // A refusal by the device leaves the connection open and the output unchanged.
    if (!ok) return false;
    // The first 4 bytes are the result word, so a 12-byte reply yields 8 bytes of output.
    output.assign(reply.begin() + 4, reply.end());
    return true;
}

}  // namespace nextmove

namespace nextmove {

bool DevicePort::wait_event(Bytes& event) {
    int fd;
    {
        // Holding the mutex during the wait would block interrupt and control.
        std::lock_guard guard(mutex_);
        fd = fd_;
    }
    return fd >= 0 && receive_frame(fd, event);
}

void DevicePort::interrupt() {
    std::lock_guard guard(mutex_);
    // Shutting down wakes a blocked receive but leaves the descriptor for close to release.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace nextmove
