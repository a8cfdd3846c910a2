/*
 * Keeps a table of ports behind one mutex and passes register reads and writes to the device each
 * open port owns. lpt_open picks that device from the installed factory, the simulated box or
 * ppdev, and stores it only after it has opened. The other calls find it through record() and do
 * nothing, or answer 0, while the port is closed. Single-bit writes go through the shadows, which
 * lpt_open loads from the port, so a port must be opened before its bits are set.
 */
#include "control/tooling/lpt_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "control/kernel/core/settings_service.h"
#include "control/tooling/lpt_simulated_box.h"
#include "platform/log/logger.h"

namespace {

// A port claimed through the kernel's ppdev driver.
class PpdevDevice : public LptDevice {
public:
    explicit PpdevDevice(std::string path) : path_(std::move(path)) {}
    // A descriptor still open here is also claimed, because Fail closes it and sets fd_ to -1 when
    // the claim is refused. The release has to come before the close, as it needs the descriptor.
    ~PpdevDevice() override {
        if (fd_ < 0) return;
        ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }
    bool Open() override {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return Fail("open");
        if (ioctl(fd_, PPCLAIM) != 0) return Fail("claim");
        return true;
    }
    void WriteData(uint8_t value) override { ioctl(fd_, PPWDATA, &value); }
    void WriteControl(uint8_t value) override { ioctl(fd_, PPWCONTROL, &value); }
    uint8_t ReadStatus() override { return Read(PPRSTATUS); }
    uint8_t ReadData() override { return Read(PPRDATA); }
    uint8_t ReadControl() override { return Read(PPRCONTROL); }
    // A failed ioctl reads as 0, which the caller cannot tell from a register whose bits are all
    // low.
    uint8_t Read(unsigned long request) {
        unsigned char value = 0;
        return ioctl(fd_, request, &value) == 0 ? value : 0;
    }
    std::string Failure() const override { return failure_; }

private:
    // errno is turned into text first, since the logging and the close that follow may overwrite
    // it. Returns false so that Open can return its result directly.
    bool Fail(const char* what) {
        failure_ = std::strerror(errno);
        platform::log_printf<const char*, std::string, std::string>(
            platform::LOG_ERROR, "Unable to %s parallel port %s: %s", what, path_, failure_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }
    std::string path_;
    std::string failure_;
    int fd_ = -1;
};

// A null device means the port is closed. The shadows matter only while it is open, and the next
// open loads them afresh.
struct LptRecord {
    std::unique_ptr<LptDevice> device;
    uint8_t data = 0;
    uint8_t control = 0;
};

struct LptLayer {
    std::mutex lock;  // the records; each changer serialises its own exchanges
    std::array<LptRecord, LPT_PORTS> ports;
    std::array<std::string, LPT_PORTS> failures;  // why the last open of each port failed
    LptDeviceFactory factory;
};

LptLayer& layer() {
    static LptLayer l;
    return l;
}

// The caller must hold the layer's lock, also while it uses the returned pointer. Null covers both
// a port outside 0..3 and one that is not open.
LptRecord* record(int port) {
    if (port < 0 || port >= LPT_PORTS) return nullptr;
    LptRecord& r = layer().ports[static_cast<std::size_t>(port)];
    return r.device ? &r : nullptr;
}

}  // namespace

// Ports already open keep the device they have; the new factory counts from the next lpt_open that
// has to make one.
void lpt_set_device_factory(LptDeviceFactory factory) {
    std::lock_guard guard(layer().lock);
    layer().factory = std::move(factory);
}

std::string lpt_device_path(int port) {
    SettingSectionScope section("ParallelPorts");
    const std::string key = "Port" + std::to_string(port);
    const std::string fallback = port >= 1 ? "/dev/parport" + std::to_string(port - 1) : std::string();
    const std::string device = app_settings().GetSettingString(key.c_str(), fallback.c_str());
    return device.empty() ? fallback : device;
}

int lpt_open(int port) {
    if (port < 0 || port >= LPT_PORTS) return 0;
    // The lock is held while the factory runs and the device opens, and it is not recursive, so a
    // factory must not call lpt_open, lpt_close or the register functions.
    std::lock_guard guard(layer().lock);
    LptRecord& r = layer().ports[static_cast<std::size_t>(port)];
    if (r.device) return 1;
    std::unique_ptr<LptDevice> device;
    if (layer().factory) {
        device = layer().factory(port);
    } else {
        const std::string path = lpt_device_path(port);
        device = path == kSimulatedLptDevice ? lpt_simulated_device(port) : std::make_unique<PpdevDevice>(path);
    }
    std::string& failure = layer().failures[static_cast<std::size_t>(port)];
    if (!device) {
        failure = "no such port";
        return 0;
    }
    if (!device->Open()) {
        failure = device->Failure();
        return 0;
    }
    failure.clear();
    // Starting from the port's present levels lets the first single-bit write leave the other
    // seven lines as they were.
    r.data = device->ReadData();
    r.control = device->ReadControl();
    r.device = std::move(device);
    return 1;
}

bool lpt_is_open(int port) {
    std::lock_guard guard(layer().lock);
    return record(port) != nullptr;
}

std::string lpt_open_failure(int port) {
    if (port < 0 || port >= LPT_PORTS) return "no such port";
    std::lock_guard guard(layer().lock);
    return layer().failures[static_cast<std::size_t>(port)];
}

int lpt_close(int port) {
    std::lock_guard guard(layer().lock);
    // Destroying the device is what releases the port. The answer is 1 even if nothing was open.
    if (LptRecord* r = record(port)) r->device.reset();
    return 1;
}

void lpt_write_data(int port, uint8_t value) {
    std::lock_guard guard(layer().lock);
    if (LptRecord* r = record(port)) {
        r->data = value;
        r->device->WriteData(value);
    }
}

void lpt_set_data_bit(int port, int bit, int on) {
    std::lock_guard guard(layer().lock);
    LptRecord* r = record(port);
    if (!r) return;
    // The bit number wraps at 8, so bit 9 addresses bit 1. With a shadow of 0x05, switching bit 1
    // on writes 0x07, and then switching bit 0 off writes 0x06.
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    r->data = on ? (r->data | mask) : (r->data & ~mask);
    r->device->WriteData(r->data);
}

void lpt_set_control_bit(int port, int bit, int on) {
    std::lock_guard guard(layer().lock);
    LptRecord* r = record(port);
    if (!r) return;
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    r->control = on ? (r->control | mask) : (r->control & ~mask);
    r->device->WriteControl(r->control);
}

uint8_t lpt_read_status(int port) {
    std::lock_guard guard(layer().lock);
    LptRecord* r = record(port);
    return r ? r->device->ReadStatus() : 0;
}
