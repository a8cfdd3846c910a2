#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

bool speed_of(int baud, speed_t& out) {
    switch (baud) {
    case 1200: out = B1200; return true;
    case 2400: out = B2400; return true;
    case 4800: out = B4800; return true;
    case 9600: out = B9600; return true;
    case 19200: out = B19200; return true;
    case 38400: out = B38400; return true;
    case 57600: out = B57600; return true;
    case 115200: out = B115200; return true;
    default: return false;
    }
}

tcflag_t size_bits(int dataBits) {
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// XON/XOFF only where the caller asks for it. A Linux serial driver starts
// every port with IXON on, which would swallow 0x11 and 0x13 in binary frames
// and let a stray 0x13 halt our output; the boards' binary frames rely on the
// port starting with it off, as port drivers elsewhere do.
void set_software_flow(termios& t, FlowControl flow) {
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flow != FlowControl::Software) return;
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
}

// The RTS/CTS handshake is the one line setting "Unchanged" keeps as the
// device has it: it never alters the bytes, and some adapters need it.
void set_hardware_flow(termios& t, FlowControl flow) {
    if (flow == FlowControl::Unchanged) return;
    t.c_cflag &= ~CRTSCTS;
    if (flow == FlowControl::Hardware) t.c_cflag |= CRTSCTS;
}

// Raw bytes both ways; only the line format, the flow control, the receiver
// and the modem lines are set, everything else stays as the device had it.
bool apply(int fd, const SerialSettings& s, std::string& error) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error = std::string("cannot read the line settings: ") + std::strerror(errno);
        return false;
    }
    speed_t speed{};
    if (!speed_of(s.baud, speed)) {
        error = "unsupported baud rate " + std::to_string(s.baud);
        return false;
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= size_bits(s.dataBits) | CREAD | CLOCAL;
    set_software_flow(t, s.flow);
    set_hardware_flow(t, s.flow);
    if (s.parity == 'E' || s.parity == 'O') t.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;  // the wait for a byte is poll's
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = std::string("cannot set the line: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

bool SerialPort::OpenForReading(const std::string& device, const SerialSettings& settings, std::string* error) {
    return OpenWith(O_RDONLY, device, settings, error);
}

bool SerialPort::Open(const std::string& device, const SerialSettings& settings, std::string* error) {
    return OpenWith(O_RDWR, device, settings, error);
}

bool SerialPort::OpenWith(int flags, const std::string& device, const SerialSettings& settings, std::string* error) {
    Close();
    std::string reason;
    const int fd = device.empty() ? -1 : ::open(device.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device.empty())
        reason = "no device is named for this port";
    else if (fd < 0)
        reason = device + ": " + std::strerror(errno);
    // Exclusive: another program reading the same port would steal bytes.
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        reason = device + " is in use";
    else if (!isatty(fd))
        reason = device + " is not a serial device";
    else if (apply(fd, settings, reason)) {
        ::ioctl(fd, TIOCEXCL);
        tcflush(fd, TCIOFLUSH);
        fd_ = fd;
        timeoutMs_ = settings.readTimeoutMs;
        writeTimeoutMs_ = settings.writeTimeoutMs;
        return true;
    }
    if (fd >= 0) ::close(fd);
    if (error) *error = reason;
    return false;
}

bool SerialPort::Configure(const SerialSettings& settings, std::string* error) {
    std::string reason = "the port is not open";
    if (fd_ >= 0 && apply(fd_, settings, reason)) {
        timeoutMs_ = settings.readTimeoutMs;
        writeTimeoutMs_ = settings.writeTimeoutMs;
        return true;
    }
    if (error) *error = reason;
    return false;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    // A pseudo-terminal outlives its users while its master is open: hand the
    // exclusive claim back so the next session can open it again.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

SerialPort::Read SerialPort::ReadByte(uint8_t& out) {
    if (fd_ < 0) return Read::Failed;
    pollfd p{fd_, POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&p, 1, timeoutMs_);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return Read::Failed;
    if (ready == 0) return Read::TimedOut;
    if (!(p.revents & POLLIN)) return Read::Failed;  // hang-up or error without data
    const ssize_t n = ::read(fd_, &out, 1);
    if (n == 1) return Read::Byte;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Read::TimedOut;
    return Read::Failed;
}

long SerialPort::ReadAvailable(void* buffer, std::size_t size, int waitMs) {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&p, 1, waitMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    if (!(p.revents & POLLIN)) return -1;
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

std::size_t SerialPort::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    }
    return done;
}

std::size_t SerialPort::BytesWaiting() const {
    int waiting = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<std::size_t>(waiting);
}

bool SerialPort::Purge() { return fd_ >= 0 && tcflush(fd_, TCIOFLUSH) == 0; }

bool SerialPort::SetRts(bool raised) {
    int rts = TIOCM_RTS;
    return fd_ >= 0 && ::ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &rts) == 0;
}

}  // namespace platform
