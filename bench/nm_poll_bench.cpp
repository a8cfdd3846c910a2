// One polling cycle of the NextMove device against the simulated card
// (in this process, over the card's driver socket and dual-port image).
// Goal: well under the 20 ms period of the polling thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_config_loader.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "hwsim/nextmove/testing/card_fixture.h"

namespace {

// Members are destroyed in reverse order, so the device goes before the context it was given a
// pointer to, and the simulated card goes last. Keep this declaration order.
struct Machine {
    nmcard::testing::RunningCard card;
    ControlContext ctx;
    std::unique_ptr<nextmove::CNM> device;

    Machine() {
        const auto folder = card.folder() / "machine";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of the statement, so the ini is complete on
        // disk before the settings paths name it.
        std::ofstream(folder / "Machine.ini")
            << "[NMConfig]\nKP=1 1 1\nSPU=2000 2000 2000\nInMap0=0 0 1 2 3 4\nInMap1=96 0 5 6 7 0 0 0 0 0 8 9 10\n"
               "OutMap0=0 0 1 2 3\nCANInMap=3 0 0 0\nCANInType=1 0 0 0\n[ADCMap0]\nType=2\nChannel=0\nMapTo=8\n"
               "[NMInTimers]\nTimer0=5 200 1500 1\n";
        const auto bytes = nextmove::make_firmware_coff(1208, 0x2000, 1100);
        std::ofstream(folder / "NMPCI.OUT", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        MachineFolders folders;
        folders.programFolder = folders.dataFolder = folders.modelFolder = folders.configFolder = folder.string() + "/";
        app_settings().SetFolders(folders);
        app_settings().SetLayerPaths((folder / "Machine.ini").string(), (folder / "Machine.cfg").string());
        ctx.axisCount = 3;
        ctx.axes = std::make_unique<AxisState[]>(4);
        // The device receives the address of ctx, so a Machine must stay where it was built.
        device = std::make_unique<nextmove::CNM>(&ctx);
        // Configuration is loaded between two Initialize calls, and a failure of the first skips
        // both later steps.
        if (!device->Initialize(true)) return;
        nextmove::load_nm_config(&ctx, *device);
        device->Initialize(false);
    }
};

// The static Machine is built on the first call, before the timed loop, and reused when the
// library calls again with more iterations, so setup is never timed.
void BM_PollCycle(benchmark::State& state) {
    static Machine machine;
    for (auto _ : state) machine.device->PollCycle();
    state.counters["cycles"] = static_cast<double>(machine.device->PollCycles());
}
BENCHMARK(BM_PollCycle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
