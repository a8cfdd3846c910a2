// The palette step of a production line: 10 conveyors carrying 31 palettes
// each, run as the timer runs it after a late tick (8 passes over every
// palette). It runs inside the 55 ms tick beside the robots' step and
// must stay under 5 ms of it. Measured here: about 170 us.
#include <benchmark/benchmark.h>

#include "bench/line_bench_scene.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/time/clock.h"
#include "sim3d/cim/cim_palettes.h"
#include "sim3d/cim/cim_services.h"
#include "sim3d/cim/cim_state.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/line/line_services.h"
#include "sim3d/scene/scene_files.h"

namespace {

using namespace ko3d;

constexpr int kConveyors = 10;
constexpr int kPalettes = 31;
constexpr int kPoints = 100;  // 199 once doubled: room for 31 palettes five apart

std::string conveyor_section(int n) {
    const std::string id = std::to_string(100 + n);
    std::string text = "[Conveyer" + std::to_string(n) + "]\nWidth=0.2\nRadius=0.3\nDirection=0\nCycleTime=20.0\nBasic=C" +
                       id + ",CNV,0," + id + ",0," + std::to_string(n % 5 * 3) + "," + std::to_string(n / 5 * 3) +
                       "\nParts=8\nPart0=0,0\nPart1=4,1\nPart2=3,0\nPart3=4,0.5\nPart4=2,0\nPart5=4,1\nPart6=1,0\n"
                       "Part7=4,0.5\nNumCTRLPt=" + std::to_string(kPoints) + "\n";
    for (int i = 0; i < kPoints; ++i)
        text += "CTRLPt" + std::to_string(i) + "=" + std::to_string(0.01 * i) + ",0.8," + (i == 0 ? "1" : "0") + "\n";
    return text;
}

std::string line_text() {
    std::string text = "[General]\nNumConveyers=" + std::to_string(kConveyors) + "\n[Objects]\nCount=0\n";
    for (int n = 0; n < kConveyors; ++n) text += conveyor_section(n);
    return text;
}

struct Line : ko3d_bench::LineScene {
    Line() : LineScene(line_text(), "ko3d_palette_bench", [] { InstallCimServices(); }) {
        // Each palette released at the station, then moved on to make room.
        const int period = cim_state(context).palettePeriod;
        for (int p = 1; p <= kPalettes; ++p) {
            for (int c = 0; c < kConveyors; ++c) CimReleasePalette(context, p, 100 + c, 1);
            for (int pass = 0; pass < 6; ++pass) {
                clock.advance(static_cast<std::uint32_t>(period));
                StepPalettes(context);
            }
        }
    }
};

void BM_PaletteStepAfterALateTick(benchmark::State& state) {
    Line line;
    const auto period = static_cast<std::uint32_t>(cim_state(line.context).palettePeriod);
    for (auto _ : state) {
        line.clock.advance(period * 8);
        benchmark::DoNotOptimize(StepPalettes(line.context));
    }
    int palettes = 0;
    for (const auto& conveyor : cim_state(line.context).palettes) {
        for (RwClump p : conveyor) palettes += p ? 1 : 0;
    }
    state.counters["palettes"] = palettes;
}
BENCHMARK(BM_PaletteStepAfterALateTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
