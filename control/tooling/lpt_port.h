#pragma once
// The parallel-port layer of the four-station changer's interface box: one
// record per port 0..3 with shadows of the data and control registers. On
// Linux a port is a ppdev device ("/dev/parportN", claimed for the program);
// [ParallelPorts] "Port<n>" of the configuration names it (port n is
// "/dev/parport<n-1>" by default; port 0 has no default; "simulated" is the
// box simulated in the program). Tests put a box of their own behind the
// same functions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The registers of one port.
class LptDevice {
public:
    virtual ~LptDevice() = default;
    virtual bool Open() = 0;
    virtual void WriteData(uint8_t value) = 0;
    virtual void WriteControl(uint8_t value) = 0;
    virtual uint8_t ReadStatus() = 0;
    virtual uint8_t ReadData() = 0;
    virtual uint8_t ReadControl() = 0;
    // Why Open failed, in words ("Permission denied").
    virtual std::string Failure() const { return "the device did not answer"; }
};

// Makes the device of a port; null when there is none.
using LptDeviceFactory = std::function<std::unique_ptr<LptDevice>(int port)>;
// Replaces the ppdev devices (null restores them).
void lpt_set_device_factory(LptDeviceFactory factory);
// The device file of a port from the configuration.
std::string lpt_device_path(int port);

constexpr int LPT_PORTS = 4;
constexpr int LPT_STROBE = 0;  // control bit of the box's strobe

int lpt_open(int port);
int lpt_close(int port);
bool lpt_is_open(int port);
// Why the last lpt_open of the port failed; empty after a success.
std::string lpt_open_failure(int port);
void lpt_write_data(int port, uint8_t value);
void lpt_set_data_bit(int port, int bit, int on);
void lpt_set_control_bit(int port, int bit, int on);
uint8_t lpt_read_status(int port);
