// The production line's costs: planning one robot move (an articulated
// arm's inverse kinematics and its nodes) and the mode-3 timer step of a
// line with 10 conveyors and 24 robots, each with moves due. A plan is made
// when a command arrives and a step runs every 55 ms tick; both must stay
// far inside that (under 1 ms and 10 ms). Measured here: about 1.2 us a
// plan and 35 us a step.
#include <benchmark/benchmark.h>

#include "bench/line_bench_scene.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/time/clock.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/line/cim_planners.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/line/line_services.h"
#include "sim3d/line/line_state.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/scene_files.h"

namespace {

using namespace ko3d;

std::string conveyor_section(int n) {
    const std::string id = std::to_string(100 + n);
    return "[Conveyer" + std::to_string(n) + "]\nWidth=0.2\nRadius=0.3\nDirection=0\nBasic=C" + id + ",CNV," + id +
           ",0,0," + std::to_string(n % 5) + "," + std::to_string(n / 5 * 2) +
           "\nParts=8\nPart0=0,0\nPart1=4,1\nPart2=3,0\nPart3=4,0.5\nPart4=2,0\nPart5=4,1\nPart6=1,0\nPart7=4,0.5\n"
           "NumCTRLPt=2\nCTRLPt0=0.3,0.8,1\nCTRLPt1=-0.8,0.8,2\n";
}

// A line file of 10 conveyors and 24 KO9 robots.
std::string line_text() {
    std::string text = "[General]\nRenderSteps=4\nNumConveyers=10\n[Objects]\nCount=24\n";
    for (int n = 0; n < 24; ++n) {
        text += "OB" + std::to_string(n + 1) + "=R" + std::to_string(n + 1) + ",KO9," + std::to_string(n + 1) + ",0," +
                std::to_string((n % 6) * 1.5) + ",0," + std::to_string((n / 6) * 1.5) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    }
    for (int n = 0; n < 10; ++n) text += conveyor_section(n);
    return text;
}

struct Line : ko3d_bench::LineScene {
    Line() : LineScene(line_text(), "ko3d_line_bench", [] {}) {}
};

void BM_PlanOneCimMove(benchmark::State& state) {
    Line line;
    CimRobotEntry& e = line_state(line.context).robots.entries[0];
    const RwClump robot = e.robot;
    RwV3d origin;
    RwGetClumpOrigin(robot, &origin);
    const int row = FindKinematicsIndex("KO9");
    int flip = 0;
    for (auto _ : state) {
        // Two reachable targets in turn, so every plan has changes to queue.
        const RwV3d at{origin.x - 0.3f, origin.y + (flip ? 0.35f : 0.25f), origin.z + 0.1f};
        flip ^= 1;
        PlanCimRobotMove(line.context, robot, origin, row, CimTarget{at, 90, 0});
        e.moves.clear();
    }
    state.counters["robots"] = line_state(line.context).robots.count;
}
BENCHMARK(BM_PlanOneCimMove)->Unit(benchmark::kMicrosecond);

void BM_TimerStepOfALine(benchmark::State& state) {
    Line line;
    CimRobotTable& table = line_state(line.context).robots;
    const float turn[5] = {1, -1, 1, -1, 1};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < table.count; ++i) AddCimMove(line.context, table.entries[static_cast<std::size_t>(i)], turn, 0, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(StepCim(line.context));
    }
    state.counters["robots"] = table.count;
    int conveyors = 0;
    for (const ConveyorSlot& slot : conveyor_state(line.context).entries) conveyors += slot.clump ? 1 : 0;
    state.counters["conveyors"] = conveyors;
}
BENCHMARK(BM_TimerStepOfALine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
