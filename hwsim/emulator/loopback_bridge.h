#pragma once
// The simulation-mode bridge: the eight procedures the broker binds, served
// in process by the networked controller's model instead of over UDP. It
// keeps the real bridge's local settings (address bytes, retries, blocks per
// packet, pending blocks, sequence and error counters, protocol tag), packs
// blocks as it does and acknowledges the data exchange the same way, so the
// broker cannot tell the two apart.
//
// Test controls: refuse the sockets, make the controller silent, preset and
// read registers, and record every register access in order.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Lib/Pontiro/block_scrambler.h"
#include "Lib/Pontiro/link_settings.h"
#include "Lib/Pontiro/wire.h"
#include "hwsim/netctl/controller_model.h"

namespace hwsim {

// One register access as the broker made it.
struct RegisterAccess {
    char kind;  // 'R' read, 'W' write
    int32_t bank;
    int32_t number;
    int32_t value;  // written, or read (0 when the read failed)
    bool done;
};

class LoopbackBridge {
public:
    // The machine the controller drives: it decides the registers at
    // power-on. The turning broker's lathe has X and Z; the milling broker's
    // mill is the three-axis mill `netctl --mill` presents (X, Y and Z in
    // use, its tools and its platter), so every axis the mill homes exists.
    enum class Machine { Lathe, Mill };

    explicit LoopbackBridge(Machine machine = Machine::Lathe);

    int32_t open(uint8_t* connected);
    void close();
    void connect();
    bool write_register(int32_t bank, int32_t number, int32_t value);
    bool read_register(int32_t bank, int32_t number, int32_t* value);
    int8_t pack(const uint8_t* ring, int32_t end, int32_t* readIndex);
    void exchange(uint8_t* status);
    void set_header(const uint8_t* header);

    // Test controls.
    void refuse_sockets(int32_t error) { refuseError_.store(error); }
    void go_silent(bool silent) { silent_.store(silent); }
    void record(bool on);
    std::vector<RegisterAccess> traffic();
    ControllerModel& model() { return *model_; }
    // Power-on again: a fresh controller with the machine's start image, the settings
    // at their defaults and no connected flag kept (for a test's next case).
    void restart();

    // The controller's registers at power-on: a two-axis lathe (X and Z).
    static void load_start_image(ControllerModel& model);

private:
    bool answers() const;
    void set_connected(uint8_t value);
    void note(char kind, int32_t bank, int32_t number, int32_t value, bool done);
    void fail_exchange();

    Machine machine_;
    std::unique_ptr<ControllerModel> model_;
    std::atomic<uint8_t*> connected_{nullptr};
    std::atomic<bool> opened_{false};
    std::atomic<int32_t> refuseError_{0};
    std::atomic<bool> silent_{false};
    pontiro::LinkSettings link_;
    std::atomic<bool> scrambling_{true};

    // Data channel, used by the communication thread only.
    uint8_t packet_[pontiro::kDataPacketCapacity] = {};
    uint8_t lastToggle_ = 0;
    uint8_t expectedToggle_ = 0;
    int failures_ = 0;
    pontiro::SharedConstants constants_ = pontiro::default_shared_constants();
    pontiro::RandomSource random_;
    pontiro::KeyChain keyChain_{constants_};

    std::mutex trafficMutex_;
    bool recording_ = false;
    std::vector<RegisterAccess> traffic_;
};

}  // namespace hwsim
