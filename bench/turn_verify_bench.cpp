// The speed of turning verification: a generated 50,000-move recording (a
// lathe's roughing passes, with rapids back and an arc every hundred moves)
// replayed with the display off into a 1280 x 720 picture, as a hidden or
// stopped window catches up (goal: under 3 s on one core).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_records.h"
#include "control/lathe/verify/turn_solid_player.h"

namespace {

constexpr long kMoves = 50000;

class Window : public verify::PlayerWindow {
public:
    int ClientWidth() const override { return 1280; }
    int ClientHeight() const override { return 720; }
    void Invalidate(int, int, int, int) override {}
};

std::string temp_folder() {
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "turn-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    return folder;
}

// Passes along Z over the default stock (2 long, 1 across), each a little
// deeper, in steps of 0.02 inch; the recorded X is negated.
void record(lathe_verify::CTurnVerifyRecorder& recorder) {
    const double tool[] = {0, 0, 0.08, 0.02, 0.08, 0.06, 0.02, 0.08};
    recorder.RecordTool(1, 4, tool, lathe_verify::kToolRecordFlags);
    for (long i = 0; i < kMoves; ++i) {
        const long pass = i / 100;
        const double x = -(0.5 - 0.004 * (pass % 100));
        const double z = 2.0 - 0.02 * (i % 100);
        const double p[4] = {z, x, 0, 0};
        if (i % 100 == 0) {
            recorder.RecordRapid(p, 0x3);
        } else if (i % 100 == 50) {
            const double centre[4] = {-0.01, 0, 0, 0};
            recorder.RecordArc(p, centre, 0x3, 0, true);
        } else {
            recorder.RecordFeed(p, 0x3);
        }
    }
}

void BM_HiddenReplayOf50000Moves(benchmark::State& state) {
    lathe_verify::CTurnVerifyRecorder recorder(temp_folder() + "/VERIFY.NCP", true);
    lathe_verify::CTurnSolidPlayer player;
    Window window;
    recorder.SetPlayer(&player);
    recorder.SetReaderActive(true);
    recorder.Start();
    record(recorder);
    long records = 0;
    for (auto _ : state) {
        player.Open(&window);
        player.SetDisplayOff(true);
        double position[4] = {2.1, -0.6, 0, 0};
        int64_t offset = 0;
        records = 0;
        do {
            if (!recorder.Replay(offset, position)) {
                state.SkipWithError("a record could not be replayed");
                break;
            }
            ++records;
        } while (offset != 0);
        benchmark::DoNotOptimize(player.Picture().constBits());
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["pixel_steps"] = player.MovesDrawn();
}

BENCHMARK(BM_HiddenReplayOf50000Moves)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
