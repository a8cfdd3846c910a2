// The speed of verification: a 500,000-move recording replayed into the
// centre-line player until its picture is finished (goal: under 1 s), and
// the cost of recording a run-time estimate (ncrun --estimate --record
// against ncrun --estimate; goal: within 5 %).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/surfacing_program.h"
#include "control/verify/centerline_player.h"
#include "control/verify/verify_recorder.h"

namespace {

constexpr long kMoves = 500000;

// Stands in for the screen: the player gets a fixed 800 x 600 area and its repaint requests are
// dropped, so no window painting enters the timing.
class Window : public verify::PlayerWindow {
public:
    int ClientWidth() const override { return 800; }
    int ClientHeight() const override { return 600; }
    void Invalidate(int, int, int, int) override {}
};

// Makes the folder on the first call and returns the same one afterwards. mkdtemp replaces the
// XXXXXX inside pattern itself; if it fails, /tmp is used.
std::string temp_folder() {
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "verify-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    return folder;
}

// A recording of zigzag feed moves over the default stock, with a rapid
// and an arc every hundred moves.
const std::string& recording() {
    // A non-empty path also marks the recording as written, so later calls skip the 500,000 moves.
    static std::string path;
    if (!path.empty()) return path;
    path = temp_folder() + "/moves.ncp";
    verify::CFileRecorder recorder(nullptr, path, true);
    recorder.KeepFile();
    recorder.Start();
    for (long i = 0; i < kMoves; ++i) {
        // X wraps at 3, Y climbs from 0 to 1.999 and drops back, Z cycles from 0 to -0.06. Move
        // 5000 gives X 0.5 (3.5 less 3), Y 1.0 and Z -0.02.
        const double p[3] = {std::fmod(i * 0.0007, 3.0), (i % 2000) * 0.001, -0.01 * (i % 7)};
        if (i % 100 == 0) {
            const double centre[3] = {0.05, 0, 0};
            recorder.RecordArc(p, centre, 0x3, 0, true);
        } else if (i % 100 == 1) {
            recorder.RecordRapid(p, 0x7);
        } else {
            recorder.RecordFeed(p, 0x7);
        }
    }
    return path;
}

void BM_ReplayToCentreLinePicture(benchmark::State& state) {
    const std::string& path = recording();
    for (auto _ : state) {
        // Recorder and player are made anew in each pass, within the timed loop, so opening and
        // set-up count too.
        verify::CFileRecorder recorder(nullptr, path, true);
        recorder.OpenExisting();
        Window window;
        verify::CCenterLinePlayer player;
        player.CopySetup(verify::VerifySettings{});
        player.Open(&window);
        double position[3] = {0, 0, 0};
        int64_t offset = 0;
        long records = 0;
        // Offset 0 is both the start and the end mark, so the test must follow the first Replay.
        do {
            if (!recorder.Replay(offset, position, &player)) return state.SkipWithError("damaged recording");
            ++records;
        } while (offset != 0);
        benchmark::DoNotOptimize(player.LineCount());
        // The call that brought the offset back to 0 was counted as well; it is taken off here.
        state.counters["records"] = static_cast<double>(records - 1);
        state.counters["lines"] = static_cast<double>(player.LineCount());
    }
    state.counters["goal_s"] = 1.0;
}

// Sorts its own copy. An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EstimateWithRecording(benchmark::State& state) {
    const std::string program = temp_folder() + "/surfacing.nc";
    if (!std::filesystem::exists(program) && !write_surfacing_program(program, kMoves))
        return state.SkipWithError("the program cannot be written");
    const std::string record = temp_folder() + "/estimate.ncp";
    std::vector<double> plain, recorded;
    for (auto _ : state) {
        // Both variants run in every pass, so a slow drift in machine load falls on both.
        const ChildRun a = run_child(NCRUN_PATH, {"--estimate", program});
        const ChildRun b = run_child(NCRUN_PATH, {"--estimate", "--record", record, program});
        if (a.exitStatus != 0 || b.exitStatus != 0) return state.SkipWithError("ncrun did not end normally");
        plain.push_back(a.seconds);
        recorded.push_back(b.seconds);
        // Only the recording run is reported as the benchmark's time, which relies on
        // UseManualTime at registration.
        state.SetIterationTime(b.seconds);
    }
    state.counters["estimate_s"] = median(plain);
    state.counters["estimate_record_s"] = median(recorded);
    // The floor of 1e-9 prevents division by zero.
    state.counters["ratio"] = median(recorded) / std::max(median(plain), 1e-9);
    state.counters["goal_ratio"] = 1.05;
    std::error_code ec;
    state.counters["record_MB"] = static_cast<double>(std::filesystem::file_size(record, ec)) / 1e6;
}

}  // namespace

BENCHMARK(BM_ReplayToCentreLinePicture)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EstimateWithRecording)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

BENCHMARK_MAIN();
