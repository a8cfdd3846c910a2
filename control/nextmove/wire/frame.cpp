/*
 * Moves length-prefixed messages over stream sockets and packs their contents as little-endian
 * words. A stream keeps no message boundaries, so send_frame and receive_frame loop until the
 * whole count has passed. After a failed transfer the position in the stream is unknown, and the
 * connection cannot be used for another frame.
 */
#include "control/nextmove/wire/frame.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "platform/bytes/little_endian.h"

namespace nextmove {

namespace {

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer show up as an error here instead of a SIGPIPE that
        // would end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the peer closed the stream, which in the middle of a frame is a failure
        // as well.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool send_frame(int fd, const Bytes& payload) {
    if (payload.size() > kMaxFrame) return false;
    Bytes frame = WordWriter().put(static_cast<uint32_t>(payload.size())).take();
    frame.insert(frame.end(), payload.begin(), payload.end());
    return write_all(fd, frame.data(), frame.size());
}

bool receive_frame(int fd, Bytes& payload) {
    uint8_t head[4];
    if (!read_all(fd, head, 4)) return false;
    const uint32_t size = platform::load_le32(head);
    // The count comes from the other side, so it is checked before it decides how much memory to
    // allocate. A count of 0 is a valid empty frame.
    if (size > kMaxFrame) return false;
    payload.resize(size);
    return read_all(fd, payload.data(), size);
}

WordWriter& WordWriter::put(uint32_t value) {
    platform::append_le32(bytes_, value);
    return *this;
}

WordWriter& WordWriter::put_float(float value) { return put(float_bits(value)); }

WordWriter& WordWriter::put_bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
}

bool WordReader::get(uint32_t& value) {
    // A short read fails without moving pos_ or changing value.
    if (remaining() < 4) return false;
    value = platform::load_le32(bytes_.data() + pos_);
    pos_ += 4;
    return true;
}

bool WordReader::get_bytes(void* data, size_t size) {
    if (remaining() < size) return false;
    std::memcpy(data, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
}

int connect_unix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its terminating zero, so one exactly as long as sun_path is refused
    // rather than cut off.
    if (path.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace nextmove
