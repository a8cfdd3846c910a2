// The solid engine on a long 3-axis program: 100,000 moves of a ball end
// mill over a wavy surface on a 110 mm square stock at 0.25 mm cells,
// through the binding and libPREVIEW.so as the solid player drives it
// (goal: under 5 s on one core, within 150 MB), while a second thread
// redraws every 30 ms as the window does (goal: the redraws keep coming).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "control/verify/engine/preview_surface.h"
#include "control/verify/preview_binding.h"

namespace {

constexpr int kRows = 200;
constexpr int kMovesPerRow = 500;  // 100,000 moves
constexpr double kStock = 110 / 25.4;

double surface_z(double x, double y) { return -0.25 - 0.1 * std::sin(x * 3) * std::cos(y * 2); }

std::string temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "preview-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern + "/" : "/tmp/";
}

struct Copying {
    std::atomic<long> redraws{0};
    std::size_t cells = 0;
};

void BM_SolidEngine100kMoves(benchmark::State& state) {
    const std::string folder = temp_folder();
    std::ofstream(folder + "PREVIEW.PRJ") << "CellSize=0.25\n";
    verify::VerifySettings settings;
    settings.stockSize = {kStock, kStock, 1};
    settings.initialToolPos = {0, 0, 1};
    verify::PreviewBinding& binding = verify::PreviewBinding::Instance();
    Copying copying;
    PreviewSurface surface{&copying, [](void* user, const PreviewStock* s) {
                               auto* c = static_cast<Copying*>(user);
                               // What the window does under the lock: copy the grid.
                               std::vector<float> heights(s->heights, s->heights + s->columns * s->rows);
                               c->cells = heights.size();
                               ++c->redraws;
                           }};
    double longestWaitMs = 0;
    for (auto _ : state) {
        if (!binding.WriteSetupFile(folder + "PREVIEW.RVP", settings) ||
            !binding.OpenEngine(&surface, 800, 600, -150, 60, folder + "PREVIEW.PRJ")) {
            state.SkipWithError("the engine did not open");
            return;
        }
        binding.Tool({1, 1, 1, 0.25, 2, 0, 90});
        std::atomic<bool> done{false};
        std::thread painter([&] {
            while (!done.load()) {
                const auto start = std::chrono::steady_clock::now();
                binding.Redraw();
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                longestWaitMs = std::max(longestWaitMs, ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
        copying.redraws = 0;
        for (int row = 0; row < kRows; ++row) {
            const double y = (row + 0.5) * kStock / kRows;
            for (int k = 0; k <= kMovesPerRow - 1; ++k) {
                const double t = static_cast<double>(k + 1) / kMovesPerRow;
                const double x = (row % 2 ? 1 - t : t) * kStock;
                const double p[3] = {x, y, surface_z(x, y)};
                binding.Move(true, p);
            }
        }
        done = true;
        painter.join();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["moves"] = kRows * kMovesPerRow;
    state.counters["cells"] = static_cast<double>(copying.cells);
    state.counters["redraws"] = static_cast<double>(copying.redraws.load());
    state.counters["longest_redraw_ms"] = longestWaitMs;
    state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
    binding.CloseAndUnload();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SolidEngine100kMoves)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The engine alone on the moves of the verify benchmark's surfacing
// program (a flat 0.25 end mill, 500,000 moves over a 10 x 6 stock), cut
// on state.range(0) threads (0: as many as the machine offers), with a
// redraw every 20,000 moves: how much of a verify's time the cut takes.
void BM_SolidEngineSurfacing(benchmark::State& state) {
    constexpr long kMoves = 500000, kPerPass = 1000;
    const std::string folder = temp_folder();
    std::ofstream project(folder + "PREVIEW.PRJ");
    if (state.range(0) > 0) project << "Threads=" << state.range(0) << "\n";
    project.close();
    verify::VerifySettings settings;
    settings.stockOrigin = {0, -6, 0};
    settings.stockSize = {10, 6, 1.5};
    settings.initialToolPos = {0.5, -0.5, 0.1};
    verify::PreviewBinding& binding = verify::PreviewBinding::Instance();
    PreviewSurface surface{nullptr, [](void*, const PreviewStock*) {}};
    auto surface_z = [](double x, double y) { return -1.0 + 0.25 * std::sin(x * 1.3) * std::cos(y * 0.9) - 0.02 * x; };
    for (auto _ : state) {
        if (!binding.WriteSetupFile(folder + "PREVIEW.RVP", settings) ||
            !binding.OpenEngine(&surface, 800, 600, -150, 60, folder + "PREVIEW.PRJ"))
            return state.SkipWithError("the engine did not open");
        binding.Tool({0, 0, 0, 0.25, 1, 0, 90});
        for (long i = 0; i < kMoves; ++i) {
            const long pass = i / kPerPass;
            const long along = pass % 2 ? kPerPass - 1 - i % kPerPass : i % kPerPass;
            const double x = 0.5 + 9.0 * static_cast<double>(along) / (kPerPass - 1);
            const double y = -0.5 - 5.0 / 499 * static_cast<double>(pass);
            const double p[3] = {x, y, surface_z(x, y)};
            binding.Move(true, p);
            if (i % 20000 == 0) binding.Redraw();
        }
        binding.Redraw();
    }
    state.counters["moves"] = static_cast<double>(kMoves);
    binding.CloseAndUnload();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SolidEngineSurfacing)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
