#pragma once
// Whole runs on the sample NextMove mill against a simulated card in the
// test's process, the machine started from a copy of the sample folder with
// a test's own Machine.ini layer over it; the test plays the machine's
// switches through the card.

#include <filesystem>
#include <fstream>
#include <string>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/tests/machine_run_fixture.h"
#include "control/services/common/message_box.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/eventually.h"

namespace nextmove::testing {

// Card bits of the door configuration below: door locked, air pressure
// (logical 123, which the device reads as input 4);
// outputs door lock, door actuator, air vise; the spindle and coolant outputs.
inline constexpr int kLockedInput = 15, kAirInput = 16;
inline constexpr int kLockOutput = 3, kDoorOutput = 4, kAirViseOutput = 5, kSpindleOutput = 0, kCoolantOutput = 1;
inline const char* const kDoorMachine =
    "[Settings]\nOptions=312\n"
    "[NMConfig]\nInMap7=2 0 16\nInMap8=123 0 17\nOutMap4=101 0 5\nOutMap5=3 0 6\n"
    "[OUTPUT2]\nDesc=Door Opener\nMapTo=101\n[OUTPUT3]\nDesc=Air Vise\nMapTo=3\n";

class NmRun : public backends::testing::MachineRun {
protected:
    // The operator keeps the spindle enabled when the probe warning asks.
    class Operator : public shell::MessagePresenter {
    public:
        int show(const std::string&, unsigned, unsigned) override { return shell::IDNO; }
    };

    void SetUp() override { shell::set_message_presenter(&operator_); }

    void TearDown() override {
        shell::set_message_presenter(nullptr);
        MachineRun::TearDown();
    }

    // Starts the sample mill with `ini` as its Machine.ini layer, `homing`
    // in its [Homing] section and `tools` replacing its Tools.INI.
    void Start(const std::string& ini = "", const std::string& homing = "", const std::string& tools = "") {
        ASSERT_TRUE(card_.started());
        namespace fs = std::filesystem;
        const fs::path folder = card_.folder() / "machine";
        fs::copy(fs::path(SOURCE_DIR) / "data/+NMMill3/#NM0001", folder, fs::copy_options::recursive);
        std::ofstream(folder / "Machine.ini") << "[Homing]\nRefptDelay=50\n" << homing << ini;
        if (!tools.empty()) std::ofstream(folder / "Tools.INI") << tools;
        nm_register_backend();
        StartMachine(folder, card_.folder());
        if (ctx_) ctl_set_run_flags(ctx_, RUN_SUBPROGRAMS, 1);
    }

    // The sample door machine, once the device has seen the machine's power
    // (switching an output on needs it).
    void StartDoorMachine() {
        Start(kDoorMachine);
        CNM* device = nm_device(ctx_);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(
            platform::testing::eventually([&] { return device->IsStatusBitSet(511) && device->IsStatusBitSet(34); }));
    }

    std::string Card(const std::string& command) { return card_.card().control(command); }
    // A card input (0-based bit), once the device has read it and finished
    // the poll cycle that maps it into its status image (it polls every
    // 20 ms): what runs next sees the machine as the test set it.
    void Input(int bit, bool on) {
        Card("input " + std::to_string(bit) + (on ? " 1" : " 0"));
        CNM* device = ctx_ ? nm_device(ctx_) : nullptr;
        if (!device) return;
        ASSERT_TRUE(platform::testing::eventually([&] {
            return ((device->RawInputs() >> bit) & 1u) == (on ? 1u : 0u);
        })) << bit;
        const uint64_t cycle = device->PollCycles();
        ASSERT_TRUE(platform::testing::eventually([&] { return device->PollCycles() > cycle + 1; }));
    }
    bool CardOutput(int bit) {
        const std::string dump = Card("dump");
        const auto at = dump.find("outputs 0x");
        return at != std::string::npos && (std::stoul(dump.substr(at + 10), nullptr, 16) >> bit) & 1u;
    }

    Operator operator_;
    nmcard::testing::RunningCard card_;
};

}  // namespace nextmove::testing
