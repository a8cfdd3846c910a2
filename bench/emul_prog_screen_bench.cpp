// The PROGRAM screen during a MEM run of a 100,000-line program: every
// idle refresh runs the screen's Update and moves the current block by one
// line. It must stay under 2 ms and read only the program's new lines (the
// row that scrolled in, and the executing block for its modal codes), never
// the whole program. Drawn into the in-memory pane, which counts writes.
#include <benchmark/benchmark.h>

#include "bench/emul_bench_support.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_headless.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/ui/emul_screens.h"
#include "control/kernel/core/control_context.h"

namespace {

constexpr int kLines = 100000;

// A program held in memory that counts the lines read from it.
class CountingProgram : public emul::EmulProgramDoc {
public:
    CountingProgram() {
        for (int i = 0; i < kLines; ++i)
            lines_.push_back("N" + std::to_string(i + 1) + " G01 X" + std::to_string(i % 100) + ". Y1. F100. ;");
    }
    int LineCount() const override { return kLines; }
    std::string Line(int line) const override {
        ++reads;
        return line >= 1 && line <= kLines ? lines_[line - 1] : std::string();
    }
    void SetText(const std::string&) override {}
    bool Save() override { return true; }
    std::string PathName() const override { return "O0001.FNC"; }
    RunDocument* RunDoc() override { return nullptr; }
    void AttachAsProgramText(ControlContext*) override {}
    mutable long reads = 0;

private:
    std::vector<std::string> lines_;
};

struct Folder : emul_bench::EmulFolder {
    Folder() : EmulFolder("emul-prog-bench") {}
};

void BM_ProgramScreenMemRunStep(benchmark::State& state) {
    Folder folder;
    emul::HeadlessEmulHost host;
    emul::MemoryScreenPane pane;
    auto ctx = std::make_unique<ControlContext>();
    ctx->axisCount = 3;
    ctx->feedOverride = 1.0;
    emul::CEmulDoc doc(folder.paths, ctx.get(), host, emul::make_emul_screen);
    CountingProgram program;
    doc.m_pProgDoc = &program;
    doc.SetScreenView(&pane);
    doc.SetScreen(emul::SCREEN_PROGRAM, emul::MODE_MEM, true);
    ctx->runFlags = RUN_RUNNING;
    int line = 0;
    program.reads = 0;
    for (auto _ : state) {
        pane.SetNowMs(static_cast<uint64_t>(line) * 100);
        doc.Screen()->Update(ctx.get());
        doc.Screen()->SetCurrentBlock(++line % (kLines - 20), false);
    }
    state.counters["lines_read_per_step"] =
        benchmark::Counter(static_cast<double>(program.reads), benchmark::Counter::kAvgIterations);
    ctx->runFlags = 0;
    doc.m_pProgDoc = nullptr;
}
BENCHMARK(BM_ProgramScreenMemRunStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return emul_bench::run_offscreen(argc, argv); }
