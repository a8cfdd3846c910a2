// The OFFSET screen's idle refresh, which runs at every idle moment on the
// user-interface thread: with nothing changed (the same position texts, the
// same clock second) it writes no cell, counted on the in-memory pane, and
// stays under 1 ms on the real CRT pane (Qt's offscreen platform).
#include <benchmark/benchmark.h>

#include "bench/emul_bench_support.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_headless.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/ui/emul_view_scrn.h"
#include "control/kernel/core/control_context.h"

namespace {

struct Setup : emul_bench::EmulFolder {
    Setup() : EmulFolder("emul-offset-bench") {
        // A three-axis machine's offsets, all in use.
        ctx.axisCount = 3;
        ctx.toolOffsets.assign(200, 0.125);
        ctx.workOffsets.assign(7, AxisValues{0.5, -0.25, 1.0, 0});
        block.assign(256, '\0');
        for (int field = 0; field < 16; ++field) block.replace(field * 16, 8, "  1.2345");
    }
    ControlContext ctx;
    emul::HeadlessEmulHost host;
    std::string block;
};

void BM_OffsetIdleUnchangedMemoryPane(benchmark::State& state) {
    Setup setup;
    emul::MemoryScreenPane pane;
    emul::CEmulDoc doc(setup.paths, &setup.ctx, setup.host);
    doc.SetScreenView(&pane);
    doc.SetScreen(emul::SCREEN_OFFSET, emul::MODE_JOG, true);
    pane.SetNowMs(1000);
    doc.OnPositionsText(setup.block.data());
    doc.Screen()->Update(&setup.ctx);
    pane.ResetWrites();
    for (auto _ : state) {
        doc.OnPositionsText(setup.block.data());
        doc.Screen()->Update(&setup.ctx);
    }
    state.counters["cell_writes"] = pane.Writes();
}
BENCHMARK(BM_OffsetIdleUnchangedMemoryPane);

void BM_OffsetIdleUnchangedQtPane(benchmark::State& state) {
    Setup setup;
    emul::CEmulDoc doc(setup.paths, &setup.ctx, setup.host);
    emul::CEmulViewScrn pane(doc, {});
    pane.resize(600, 400);
    doc.SetScreen(emul::SCREEN_OFFSET, emul::MODE_JOG, true);
    doc.OnPositionsText(setup.block.data());
    doc.Screen()->Update(&setup.ctx);
    for (auto _ : state) {
        doc.OnPositionsText(setup.block.data());
        doc.Screen()->Update(&setup.ctx);
    }
}
BENCHMARK(BM_OffsetIdleUnchangedQtPane)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return emul_bench::run_offscreen(argc, argv); }
