// Opening a half-million-line program: reading the file into the editor,
// the first painted (and coloured) window, a jump to the last line, and a
// keystroke in the middle of the program afterwards. Each step is timed by
// itself; the medians are printed at the end against the editor's goals.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_view.h"
#include "platform/profile/text_convert.h"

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

// Milliseconds of each timed step, by benchmark name.
std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// Times one step, gives it to the benchmark and keeps it for the medians.
template <typename F>
void timed(benchmark::State& state, const std::string& name, F step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    samples()[name].push_back(took.count() * 1000.0);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_OpenLargeProgram(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        timed(state, "open", [&] {
            CMDIOwnerDrawChildWnd frame;
            frame.resize(800, 600);
            frame.show();
            benchmark::DoNotOptimize(frame.Document()->OnOpenDocument(path));
            frame.View()->repaint();
            settle();
        });
    }
}

void BM_JumpToEndOfLargeProgram(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    CMDIOwnerDrawChildWnd frame;
    frame.resize(800, 600);
    frame.show();
    frame.Document()->OnOpenDocument(path);
    for (auto _ : state) {
        timed(state, "jump", [&] {
            frame.Document()->GotoLine(static_cast<int32_t>(state.range(0)) - 1, 0);
            frame.View()->repaint();
            settle();
        });
        frame.Document()->GotoLine(0, 0);
        frame.View()->repaint();
        settle();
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
        timed(state, state.range(1) ? "key-middle" : "key-top", [&] {
            frame.View()->ReplaceSelection("G");
            frame.View()->repaint();
            settle();
        });
    }
}

// A key typed on the keyboard, through the editor's own key handling, near
// the end of the program: the whole text lies before the change.
void BM_TypedKeyNearTheEnd(benchmark::State& state) {
    const std::string path = large_program_path(static_cast<int>(state.range(0)));
    CMDIOwnerDrawChildWnd frame;
    frame.resize(800, 600);
    frame.show();
    frame.Document()->OnOpenDocument(path);
    frame.Document()->GotoLine(static_cast<int32_t>(state.range(0)) - 20, 0);
    frame.View()->repaint();
    settle();
    for (auto _ : state) {
        timed(state, "key-end", [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "G");
            QApplication::sendEvent(frame.View(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_G, Qt::NoModifier, "G");
            QApplication::sendEvent(frame.View(), &release);
            frame.View()->repaint();
            settle();
        });
    }
}

BENCHMARK(BM_OpenLargeProgram)->Arg(500000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JumpToEndOfLargeProgram)->Arg(500000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeInLargeProgram)
    ->Args({500000, 0})
    ->Args({500000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_TypedKeyNearTheEnd)->Arg(500000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// What the operator must never wait for longer than: a keystroke within a
// frame of a 60 Hz screen, opening within half a second.
struct Goal {
    const char* name;
    const char* what;
    double ms;
};
constexpr Goal kGoals[] = {
    {"open", "open a 500,000-line program", 500},
    {"key-top", "keystroke near the top", 16},
    {"key-middle", "keystroke in the middle", 16},
    {"key-end", "typed key near the end", 16},
};

void print_goals() {
    std::printf("\n%-32s %10s %8s\n", "step", "median ms", "goal ms");
    for (const Goal& goal : kGoals) {
        const auto found = samples().find(goal.name);
        if (found == samples().end() || found->second.empty()) continue;  // filtered out
        const double m = median(found->second);
        std::printf("%-32s %10.2f %8.0f %s\n", goal.what, m, goal.ms, m < goal.ms ? "MET" : "NOT MET");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_goals();
    return 0;
}
