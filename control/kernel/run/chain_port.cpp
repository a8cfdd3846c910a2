/*
 * Wraps one serial port shared by the whole process, with its settings and last error, behind a
 * single mutex. An open first turns the port number into a device name, closes whatever was open
 * and then opens for reading; bytes are fetched one per call until the close.
 */
#include "control/kernel/run/chain_port.h"

#include <memory>
#include <mutex>

#include "control/kernel/machine/com_port_setting.h"
#include "control/kernel/core/control_flags.h"
#include "platform/serial/serial_port.h"

namespace {

constexpr int kDefaultReadTimeoutMs = 500;

struct ChainPort {
    std::mutex lock;  // opened by the run thread, closed by the end of the run
    platform::SerialPort port;
    ChainPortDevices devices;
    int timeoutMs = kDefaultReadTimeoutMs;
    std::string lastError;
};

ChainPort& chain() {
    static ChainPort c;
    return c;
}

}  // namespace

void chain_port_set_devices(ChainPortDevices devices) {
    std::lock_guard guard(chain().lock);
    chain().devices = std::move(devices);
}

std::string chain_port_device(int port) {
    ChainPortDevices devices;
    {
        std::lock_guard guard(chain().lock);
        // Copied so that the callback runs without the lock and may itself call functions of this
        // port.
        devices = chain().devices;
    }
    return devices ? devices(port) : settings_com_port_device(port);
}

void chain_port_set_read_timeout(int milliseconds) {
    std::lock_guard guard(chain().lock);
    // Zero or a negative time brings back the default. The value is used at the next open; a port
    // already open keeps its own.
    chain().timeoutMs = milliseconds > 0 ? milliseconds : kDefaultReadTimeoutMs;
}

int chain_port_open(int port, int inputQueue, int outputQueue) {
    // Must come before the lock below: chain_port_device takes the same mutex, which cannot be
    // locked twice by one thread.
    const std::string device = port >= 1 && port <= 9 ? chain_port_device(port) : std::string();
    ChainPort& c = chain();
    std::lock_guard guard(c.lock);
    c.port.Close();
    if (device.empty() || inputQueue <= 0 || outputQueue <= 0) {
        c.lastError = "COM" + std::to_string(port) + " cannot be used";
        return 0;
    }
    platform::SerialSettings settings;  // 9600 8N1
    settings.readTimeoutMs = c.timeoutMs;
    if (!c.port.OpenForReading(device, settings, &c.lastError)) return 0;
    c.lastError.clear();
    return 1;
}

int chain_port_read_byte(uint8_t* out) {
    ChainPort& c = chain();
    std::lock_guard guard(c.lock);
    uint8_t byte = 0;
    // The lock is held during the wait for a byte, so a close from another thread may have to wait
    // up to the read timeout.
    if (c.port.ReadByte(byte) != platform::SerialPort::Read::Byte) return 0;
    if (out) *out = byte;
    return 1;
}

int chain_port_close() {
    std::lock_guard guard(chain().lock);
    chain().port.Close();
    return 1;
}

bool chain_port_is_open() {
    std::lock_guard guard(chain().lock);
    return chain().port.IsOpen();
}

std::string chain_port_last_error() {
    std::lock_guard guard(chain().lock);
    return chain().lastError;
}

int chain_port_open_for_chain(int port) {
    constexpr int kInputQueue = 520, kOutputQueue = 260;
    // Narrower than chain_port_open, which takes 1 to 9: port 5 gives STOP_COM_PORT_INVALID here
    // without touching the port.
    if (port < 1 || port > 4) return STOP_COM_PORT_INVALID;
    return chain_port_open(port, kInputQueue, kOutputQueue) ? 0 : STOP_COM_PORT_OPEN;
}
