// The emulated screen base's periodic refresh, which runs at every idle
// moment on the user-interface thread: with nothing changed it writes no
// cell (counted on the in-memory pane) and stays under 1 ms; with every
// position text changed it stays under 5 ms. The CRT pane is the real one,
// on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include "bench/emul_bench_support.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_headless.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/ui/emul_view_scrn.h"

namespace {

struct Folder : emul_bench::EmulFolder {
    Folder() : EmulFolder("emul-screen-bench") {}
};

// Four rows of four 16-character position fields, all different from `seed`.
std::string position_block(int seed) {
    std::string block(256, '\0');
    for (int field = 0; field < 16; ++field) {
        const std::string text = std::to_string(seed * 16 + field) + ".0000";
        block.replace(field * 16, text.size(), text);
    }
    return block;
}

void BM_IdleUpdateUnchangedMemoryPane(benchmark::State& state) {
    Folder folder;
    emul::HeadlessEmulHost host;
    emul::MemoryScreenPane pane;
    emul::CEmulDoc doc(folder.paths, nullptr, host);
    doc.SetScreenView(&pane);
    doc.SetScreen(0, 0, true);
    pane.SetNowMs(1000);
    doc.Screen()->Update(nullptr);
    pane.ResetWrites();
    for (auto _ : state) doc.Screen()->Update(nullptr);
    state.counters["cell_writes"] = pane.Writes();
}
BENCHMARK(BM_IdleUpdateUnchangedMemoryPane);

class QtPane {
public:
    QtPane() : doc(folder.paths, nullptr, host), pane(doc, {}) {
        pane.resize(600, 400);
        doc.SetScreen(0, 0, true);
        doc.Screen()->Layout();
        doc.Screen()->Update(nullptr);
    }
    Folder folder;
    emul::HeadlessEmulHost host;
    emul::CEmulDoc doc;
    emul::CEmulViewScrn pane;
};

void BM_IdleUpdateUnchangedQtPane(benchmark::State& state) {
    QtPane qt;
    for (auto _ : state) qt.doc.OnIdleRefresh(), qt.doc.Screen()->Update(nullptr);
}
BENCHMARK(BM_IdleUpdateUnchangedQtPane)->Unit(benchmark::kMicrosecond);

void BM_EveryPositionChangedQtPane(benchmark::State& state) {
    QtPane qt;
    const std::string blocks[2] = {position_block(1), position_block(2)};
    int turn = 0;
    for (auto _ : state) {
        qt.doc.OnPositionsText(blocks[turn ^= 1].data());
        qt.doc.Screen()->Update(nullptr);
    }
}
BENCHMARK(BM_EveryPositionChangedQtPane)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return emul_bench::run_offscreen(argc, argv); }
