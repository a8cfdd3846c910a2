// The emulated control's document on the simulated sample mill: one key's
// dispatch and one idle refresh (position block, alarms, status text) must
// each stay far below a millisecond, since they run on the user-interface
// thread at every key and every idle moment.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_headless.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/run/run_host.h"
#include "control/tools/ncrun_machine.h"

namespace {

// Holds one running sample mill with an emulator document on top. The machine must be prepared and
// started before the document is made from its context. If either step fails, doc_ stays null, so
// ok() must be checked before doc() is called.
class EmulBench {
public:
    EmulBench() {
        // The process id keeps the folders of benchmarks running at the same time apart.
        folder_ = std::filesystem::temp_directory_path() / ("emul-bench-" + std::to_string(::getpid()));
        paths_.emulFolder = folder_.string() + "/";
        paths_.iniFile = paths_.emulFolder + "FANUC21.INI";
        paths_.progFolder = paths_.emulFolder + "PROGRAMS/PROGPATH/";
        paths_.profile = paths_.emulFolder + "Profile.ini";
        std::filesystem::create_directories(paths_.progFolder);
        std::string error;
        ok_ = machine_.Prepare(MIVO_SOURCE_DIR "/data/+SimMill3/#SIM0001", false, error) &&
              machine_.Start(machine_.ControllerType(), error);
        if (!ok_) return;
        run_set_host(&runHost_);
        ctl_set_run_flags(machine_.Context(), RUN_HOMED, 1);
        doc_ = std::make_unique<emul::CEmulDoc>(paths_, machine_.Context(), host_);
        doc_->OnNewDocument();
        doc_->SetScreen(0, 0, true);
    }
    ~EmulBench() {
        // The document goes first, while the machine and hosts it was built on still exist. Then
        // the run host is unregistered, since the global pointer would otherwise outlive it.
        doc_.reset();
        run_set_host(nullptr);
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }
    emul::CEmulDoc& doc() { return *doc_; }

private:
    std::filesystem::path folder_;
    emul::EmulPaths paths_;
    NcrunMachine machine_;
    HeadlessRunHost runHost_;
    emul::HeadlessEmulHost host_;
    // Declared after the machine and host_, so the document would also be destroyed before them by
    // member order alone.
    std::unique_ptr<emul::CEmulDoc> doc_;
    bool ok_ = false;
};

// Built on the first call and shared by both benchmarks. The start of the mill therefore stays out
// of the timed loops, but state left by one benchmark carries over to the next.
EmulBench& bench() {
    static EmulBench b;
    return b;
}

void BM_KeyDispatch(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("the sample mill did not start");
    emul::CEmulDoc& doc = bench().doc();
    // SPDL INC and DEC: the dispatcher's whole path with a kernel call.
    for (auto _ : state) {
        // The two keys alternate so that presses do not pile up in one direction over many
        // iterations.
        doc.OnPanelKey(1234, 0);
        doc.OnPanelKey(1232, 0);
    }
    // Each iteration presses two keys, so its reported time covers a pair, while the item rate
    // counts single keys.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeyDispatch)->Unit(benchmark::kMicrosecond);

void BM_IdleRefresh(benchmark::State& state) {
    if (!bench().ok()) return state.SkipWithError("the sample mill did not start");
    emul::CEmulDoc& doc = bench().doc();
    char block[256];
    std::memset(block, 0, sizeof block);
    // The block is 16 slots of 16 bytes. Each text fills 11 bytes without a terminator, and the
    // zeros from the memset end it.
    for (int slot = 0; slot < 16; ++slot) std::memcpy(block + slot * 16, "   -12.3456", 11);
    for (auto _ : state) {
        // One iteration stands for a whole idle moment, so the reported time is the sum of all
        // three calls.
        doc.OnPositionsText(block);
        doc.OnIdleRefresh();
        doc.OnStatusText(0, "Running 'O0001.FNC'");
    }
}
BENCHMARK(BM_IdleRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
