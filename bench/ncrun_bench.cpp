// Throughput and peak memory of the headless runner's run-time estimate on a
// long 3D surfacing program, and the same file through LinuxCNC's standalone
// interpreter rs274 side by side when it is installed (Debian package
// linuxcnc-uspace; not a dependency of the project).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "bench/child_run.h"
#include "bench/surfacing_program.h"

namespace {

constexpr long kSetUpLines = 7;  // header and end lines around the moves
constexpr long kLongProgram = 500000;

// The generated programs, in a folder of their own that goes with the run.
class ProgramFiles {
public:
    ~ProgramFiles() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Get(long moves) {
        if (folder_.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "ncrun-bench-XXXXXX").string();
            folder_ = mkdtemp(pattern.data()) ? pattern : "";
        }
        auto [entry, added] = files_.try_emplace(moves, folder_ + "/surfacing-" + std::to_string(moves) + ".nc");
        if (added && (folder_.empty() || !write_surfacing_program(entry->second, moves))) {
            files_.erase(entry);
            return empty_;
        }
        return entry->second;
    }

private:
    std::string folder_;
    std::map<long, std::string> files_;
    std::string empty_;
};

ProgramFiles& programs() {
    static ProgramFiles files;
    return files;
}

struct Totals {
    double seconds = 0;
    long peakKb = 0;
    void Add(const ChildRun& run) {
        seconds += run.seconds;
        peakKb = std::max(peakKb, run.peakKb);
    }
};

double blocks_per_second(long blocks, const benchmark::State& state, double seconds) {
    return seconds > 0 ? static_cast<double>(blocks) * static_cast<double>(state.iterations()) / seconds : 0;
}

void BM_NcrunEstimate(benchmark::State& state) {
    const long moves = state.range(0);
    const std::string& file = programs().Get(moves);
    if (file.empty()) return state.SkipWithError("the program cannot be written");
    Totals ncrun;
    for (auto _ : state) {
        const ChildRun run = run_child(NCRUN_PATH, {"--estimate", file});
        if (!run.started || run.exitStatus != 0) return state.SkipWithError("ncrun did not end normally");
        state.SetIterationTime(run.seconds);
        ncrun.Add(run);
    }
    state.counters["blocks_per_s"] = blocks_per_second(moves + kSetUpLines, state, ncrun.seconds);
    state.counters["peak_MB"] = static_cast<double>(ncrun.peakKb) / 1024.0;
}
BENCHMARK(BM_NcrunEstimate)
    ->Arg(50000)
    ->Arg(kLongProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_NcrunEstimateBesideRs274(benchmark::State& state) {
    const std::string rs274 = find_on_path("rs274");
    if (rs274.empty()) return state.SkipWithError("rs274 is not installed (Debian package linuxcnc-uspace)");
    const long moves = state.range(0);
    const std::string& file = programs().Get(moves);
    if (file.empty()) return state.SkipWithError("the program cannot be written");
    Totals ncrun, linuxcnc;
    for (auto _ : state) {
        const ChildRun ours = run_child(NCRUN_PATH, {"--estimate", file});
        const ChildRun theirs = run_child(rs274, {"-g", file, "/dev/null"});
        if (!ours.started || ours.exitStatus != 0) return state.SkipWithError("ncrun did not end normally");
        if (!theirs.started) return state.SkipWithError("rs274 could not be started");
        state.SetIterationTime(ours.seconds);
        ncrun.Add(ours);
        linuxcnc.Add(theirs);
    }
    const long blocks = moves + kSetUpLines;
    state.counters["ncrun_blocks_per_s"] = blocks_per_second(blocks, state, ncrun.seconds);
    state.counters["rs274_blocks_per_s"] = blocks_per_second(blocks, state, linuxcnc.seconds);
    state.counters["speedup"] = ncrun.seconds > 0 ? linuxcnc.seconds / ncrun.seconds : 0;
    state.counters["ncrun_peak_MB"] = static_cast<double>(ncrun.peakKb) / 1024.0;
    state.counters["rs274_peak_MB"] = static_cast<double>(linuxcnc.peakKb) / 1024.0;
}
BENCHMARK(BM_NcrunEstimateBesideRs274)->Arg(kLongProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
