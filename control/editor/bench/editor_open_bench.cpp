// Opening a half-million-line program: reading the file into the editor,
// the first painted (and coloured) window, a jump to the last line, and a
// keystroke in the middle of the program afterwards.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_view.h"

namespace {

std::string large_program_path(int lines) {
    const auto path = std::filesystem::temp_directory_path() / ("large-" + std::to_string(lines) + ".nc");
    if (std::filesystem::exists(path)) return path.string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << 'N' << (i + 1) * 10 << " G1 X" << (i % 100) * 0.1 << " Y" << (i % 37) * 0.25 << " F30. (pass)\r\n";
    return path.string();
}

void settle() { QApplication::processEvents(); }

void BM_OpenLargeProgram(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMDIOwnerDrawChildWnd frame;
        frame.resize(800, 600);
        frame.show();
        benchmark::DoNotOptimize(frame.Document()->OnOpenDocument(path));
        frame.View()->repaint();
        settle();
    }
}

void BM_JumpToEndOfLargeProgram(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    CMDIOwnerDrawChildWnd frame;
    frame.resize(800, 600);
    frame.show();
    frame.Document()->OnOpenDocument(path);
    for (auto _ : state) {
        frame.Document()->GotoLine(static_cast<int32_t>(state.range(0)) - 1, 0);
        frame.View()->repaint();
        settle();
        state.PauseTiming();
        frame.Document()->GotoLine(0, 0);
        frame.View()->repaint();
        settle();
        state.ResumeTiming();
    }
}

void BM_KeystrokeInLargeProgram(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    CMDIOwnerDrawChildWnd frame;
    frame.resize(800, 600);
    frame.show();
    frame.Document()->OnOpenDocument(path);
    // range(1): 0 near the top, 1 in the middle of the program.
    frame.Document()->GotoLine(state.range(1) ? static_cast<int32_t>(state.range(0)) / 2 : 20, 0);
    frame.View()->repaint();
    settle();
    for (auto _ : state) {
        frame.View()->ReplaceSelection("G");
        frame.View()->repaint();
        settle();
    }
}

BENCHMARK(BM_OpenLargeProgram)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JumpToEndOfLargeProgram)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeInLargeProgram)
    ->Args({500000, 0})
    ->Args({500000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
