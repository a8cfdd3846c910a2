/*
 * Fits a simulated box behind the LptDevice interface, so lpt_open can use it like a real port.
 * Each device made here only forwards register accesses to a box it does not own.
 */
#include "control/tooling/lpt_simulated_box.h"

#include <array>

#include "hwsim/lptbox/lpt_box.h"

namespace {

class SimulatedBoxDevice : public LptDevice {
public:
    explicit SimulatedBoxDevice(hwsim::LptBox& box) : box_(box) {}
    bool Open() override { return true; }
    void WriteData(uint8_t value) override { box_.WriteData(value); }
    void WriteControl(uint8_t value) override { box_.WriteControl(value); }
    uint8_t ReadStatus() override { return box_.ReadStatus(); }
    uint8_t ReadData() override { return box_.ReadData(); }
    uint8_t ReadControl() override { return box_.ReadControl(); }

private:
    hwsim::LptBox& box_;
};

}  // namespace

std::unique_ptr<LptDevice> lpt_simulated_device(int port) {
    // Static because box_ is a reference: lpt_close destroys the wrapper, and the box must outlive
    // it.
    static std::array<hwsim::LptBox, LPT_PORTS> boxes;
    if (port < 0 || port >= LPT_PORTS) return nullptr;
    return std::make_unique<SimulatedBoxDevice>(boxes[static_cast<std::size_t>(port)]);
}
