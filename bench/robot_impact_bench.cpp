// The impact test of one robot move: a KO4 with a jaw gripper (eight
// finger segments, two diagonals and the wrist both ways) holding a box
// (its two diagonals both ways and its centre line), 20 ray casts, in a cell
// of 60 blocks. A move arrives every 55 ms tick at most; the test must stay
// far inside it. Measured here: about 0.5 ms.
#include <benchmark/benchmark.h>

#include "bench/cell_bench_parts.h"

#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/robot_impacts.h"

namespace {

using namespace ko3d;

using ko3d_bench::block;
using ko3d_bench::named;

void BM_RobotImpactCheckOfOneMove(benchmark::State& state) {
    SimWindowContext context;
    ko3d_bench::open_cell_context(context);
    for (int i = 0; i < 60; ++i) {
        const RwClump c =
            block(0, 0, {static_cast<float>(i % 10) * 0.3f - 1.5f, 0.4f, static_cast<float>(i / 10) * 0.3f - 1},
                  {0.1f, 0.8f, 0.1f});
        char name[16];
        std::snprintf(name, sizeof name, "B%d", i);
        AttachObjectRecord(c, named("BOX", name, 100 + i));
        RwAddClumpToScene(context.scene, c);
    }
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump robot = RwClumpEnd();
    RwClump link = robot;
    for (int tag : {8, 6, 5, 4, 7, 3}) link = block(link, tag, {0, 0.05f, 0}, {0.02f, 0.02f, 0.02f});
    AttachObjectRecord(robot, named("KO4", "ROBOTA", 1));
    RwAddClumpToScene(context.scene, robot);
    RegisterCellObject(context, robot, 1);
    RobotEntry& entry = *FindRobotEntry(context, robot);
    entry.fingers = {block(link, 1, {0.02f, 0, -0.02f}, {0.04f, 0.01f, 0.004f}),
                     block(link, 2, {0.02f, 0, 0.02f}, {0.04f, 0.01f, 0.004f}), 0, 0};
    CellState& cell = cell_state(context);
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 8; ++i) {
            const float z = f == 0 ? -0.01f : 0.01f;
            cell.impactSlots[static_cast<std::size_t>(f * 8 + i)] =
                RwAddVertexToClump(entry.fingers[static_cast<std::size_t>(f)], i % 2 ? -0.015f : 0.11f,
                                   i % 4 < 2 ? 0.0075f : -0.0075f, i < 4 ? z : -z);
        }
    }
    cell.impactSlots[16] = RwAddVertexToClump(entry.links[3], 0.136f, 0, 0);
    cell.impactSlots[17] = RwAddVertexToClump(entry.links[3], -0.083f, 0, 0);
    const RwClump held = block(link, 0, {0.04f, 0, 0}, {0.03f, 0.03f, 0.03f});
    AttachObjectRecord(held, named("BOX", "HELD", 2));
    entry.grippedObject = held;
    cell.commandJoints[0] = 1000;  // the robot moved
    context.initState = kInitSendAll;
    int hits = 0;
    for (auto _ : state) hits += RunRobotImpactCheck(context, entry, 1, true, kImpactSetJoint).hit;
    benchmark::DoNotOptimize(hits);
    state.counters["budget_ms"] = 5;
    ForgetCellState(context);
    RwDestroyScene(context.scene);
    SetCurrentContext(nullptr);
    RwClose();
}
BENCHMARK(BM_RobotImpactCheckOfOneMove)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
