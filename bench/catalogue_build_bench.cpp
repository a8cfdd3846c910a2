// Building one object of every catalogue type from the generated resource
// folder, as a cell set-up window does when a scene names them all. The
// budget is 1 s for the whole catalogue.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"

namespace {

using namespace ko3d;

// Makes a record that can be built for any catalogue row. The name joins type and row number, so
// it differs from row to row, except for three types that take fixed names. Ids start at 1.
koObjectData record_of(int row) {
    koObjectData r;
    const std::string type = ObjectTypeTable()[row].typeName;
    std::strncpy(r.type, type.c_str(), sizeof r.type - 1);
    std::strncpy(r.name, (type + "_" + std::to_string(row)).c_str(), sizeof r.name - 1);
    if (type == "RWXNAME") std::strcpy(r.name, "ANALOG");
    if (type == "TEXT") std::strcpy(r.name, "dio");
    if (type == "TEXT3D") std::strcpy(r.name, "AB");
    r.intId = row + 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 0.1f;
    r.capacity = 8;
    r.digitalInput = 1;
    return r;
}

void BM_BuildEveryCatalogueType(benchmark::State& state) {
    RwOpen("NullDevice");
    RwSetShapePath(KO3D_RESOURCE_DIR, 1);
    // The reset comes before the engine fields are filled in below, so that it cannot undo them.
    reset_engine_state();
    RwlSceneObjects objects;
    SimWindowContext context;
    context.scene = RwCreateScene();
    EngineState& engineState = engine();
    engineState.sceneObjects = &objects;
    engineState.resourceFolder = KO3D_RESOURCE_DIR;
    engineState.mode = kModeKelvast;
    SetCurrentContext(&context);
    context.demoPartModel = "PART1_0";
    int built = 0;
    for (auto _ : state) {
        // Restarted in each pass, so the counter reports the objects of the last pass and not a
        // sum that grows with the iterations.
        built = 0;
        for (int row = 0; row < kObjectTypeCount; ++row) built += SimCreateAtLocation(record_of(row), 0, 0, 0, 0);
        // The clumps are collected first and destroyed afterwards, so the scene is not changed
        // while it is being walked.
        std::vector<RwClump> clumps;
        RwForAllClumpsInScene(
            context.scene,
            [](RwClump c, void* data) {
                static_cast<std::vector<RwClump>*>(data)->push_back(c);
                return 1;
            },
            &clumps);
        for (RwClump c : clumps) DestroySceneObject(c);
        // Model variants are taken once per process; every pass starts fresh.
        ResetObjectTypeTable();
        // This cleanup is inside the timed loop, so the reported time covers building, destroying
        // and resetting the tables.
        ResetKinematicsTable();
        context.mainRobot = 0;
    }
    state.counters["objects"] = built;
    // The engine was given the address of the local objects, so its state is reset before they go
    // out of scope.
    reset_engine_state();
    RwClose();
}
BENCHMARK(BM_BuildEveryCatalogueType)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
