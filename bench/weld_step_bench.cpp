// One timer step of a welding cell while a bead is being laid: the torch
// moves 3 mm, the welding step probes the work five times and lays a bead,
// four sensors look along their rays and the task timeline runs, in a cell
// of 60 blocks. Steps arrive every 55 ms tick at most; the step must stay
// under 10 ms of it. Measured here: about 4 ms, most of it the five probes.
#include <benchmark/benchmark.h>

#include "bench/cell_bench_parts.h"

#include <cstring>

#include "sim3d/cell/cell_services.h"
#include "sim3d/cell/sensors.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/weld_process.h"
#include "sim3d/welding/weld_services.h"

namespace {

using namespace ko3d;

using ko3d_bench::block;
using ko3d_bench::named;

RwClump in_scene(SimWindowContext& context, RwClump clump, const char* type, const char* name, int id) {
    AttachObjectRecord(clump, named(type, name, id));
    RwAddClumpToScene(context.scene, clump);
    return clump;
}

// A sensor looking along +x from its parts 4 to 5, lamp 6.
RwClump sensor(SimWindowContext& context, int i) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump root = RwClumpEnd();
    block(root, 4, {0.0f, 0.9f, 0.3f * static_cast<float>(i)}, {0.01f, 0.01f, 0.01f});
    block(root, 5, {0.2f, 0.9f, 0.3f * static_cast<float>(i)}, {0.001f, 0.001f, 0.001f});
    block(root, 6, {0, 0.95f, 0.3f * static_cast<float>(i)}, {0.01f, 0.01f, 0.01f});
    char name[16];
    std::snprintf(name, sizeof name, "S%d", i);
    in_scene(context, root, "SENSOR", name, 200 + i);
    AddSensorCamera(context, root);
    SetSensorChannel(context, root, i);
    return root;
}

void BM_WeldingCellTimerStep(benchmark::State& state) {
    SimWindowContext context;
    ko3d_bench::open_cell_context(context);
    InstallWeldingServices();
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "B%d", i);
        in_scene(context,
                 block(0, 0, {static_cast<float>(i % 10) * 0.3f - 1.5f, 0.4f, static_cast<float>(i / 10) * 0.3f - 1},
                       {0.1f, 0.8f, 0.1f}),
                 "BOX", name, 100 + i);
    }
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump robot = RwClumpEnd();
    RwClump link = robot;
    for (int tag : {8, 6, 5, 4, 7, 3}) link = block(link, tag, {0, 0.05f, 0}, {0.02f, 0.02f, 0.02f});
    in_scene(context, robot, "KO4", "ROBOT1", 1);
    RegisterCellObject(context, robot, 1);
    EntryOfSlot(context, 1)->weldGun = 1;
    // The gun: a tip whose frame is the torch point, its first vertex below.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwTranslateCTM(0, 1.02f, 2);
    RwClumpBegin();
    RwSetTag(4);
    RwVertex(0, -0.01f, 0);
    const RwClump tip = RwClumpEnd();
    const RwClump gun = RwClumpEnd();
    in_scene(context, gun, "WELDGUN", "GUN1", 3);
    in_scene(context, block(0, 0, {0, 0.995f, 2}, {2, 0.01f, 0.2f}), "WELDBOX", "PLATE", 4);
    for (int i = 0; i < 4; ++i) sensor(context, i);
    WeldState& weld = weld_state(context);
    weld.equipment.gun = gun;
    weld.equipment.gunTip = tip;
    weld.cellReady = true;
    SwitchWeldingProcess(context, 0, 1);
    SetTorchTravelSpeed(context, 10);
    const RwMatrix step = RwCreateMatrix();
    RwTranslateMatrix(step, 0.003f, 0, 0, rwREPLACE);
    float travelled = 0;
    for (auto _ : state) {
        if (travelled > 1.8f || weld_trail().beadCounter > 3400) {
            // Back to the start of the plate with a fresh wire, off the clock.
            state.PauseTiming();
            const RwMatrix back = RwScratchMatrix();
            RwTranslateMatrix(back, -travelled, 0, 0, rwREPLACE);
            RwTransformClump(gun, back, rwPOSTCONCAT);
            travelled = 0;
            weld_trail().beadCounter = 3001;
            state.ResumeTiming();
        }
        RwTransformClump(gun, step, rwPOSTCONCAT);
        travelled += 0.003f;
        if (!WeldStep(context)) state.SkipWithError("the welding step failed");
        UpdateSensors(context);
        StepTaskTimeline(context);
    }
    state.counters["beads"] = static_cast<double>(weld.beads.size());
    state.counters["budget_ms"] = 10;
    RwDestroyMatrix(step);
    ForgetWeldState(context);
    ForgetCellState(context);
    RwDestroyScene(context.scene);
    SetCurrentContext(nullptr);
    RwClose();
}
BENCHMARK(BM_WeldingCellTimerStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
