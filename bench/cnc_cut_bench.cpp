// One cutting CNCSETPOS of a mill model with its four tool probes, on a
// 512 x 512 grid stock: the host sends positions every 100 ms, and a cutting
// command may take a fifth of that, 20 ms. Measured here: 2.8 ms (28 ms
// while the probes' ray went through the library's pick over every polygon
// of the stock, before the stock answered its own probes).
#include <benchmark/benchmark.h>

#include "bench/cell_bench_parts.h"

#include <cstring>
#include <string>

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/cell_commands.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/stock_mesh.h"
#include "sim3d/objects/object_records.h"

namespace {

using namespace ko3d;

constexpr int kGrid = 512;
constexpr float kHalf = 0.1f, kTop = 0.2f;

RwClump tagged(RwClump parent, int tag) {
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
    const RwClump c = RwClumpEnd();
    RwAddChildToClump(parent, c);
    return c;
}

RwClump grid_stock() {
    RwClumpBegin();
    RwSetTag(400);
    const float step = 2 * kHalf / (kGrid - 1);
    for (int i = 0; i < kGrid; ++i) {
        for (int k = 0; k < kGrid; ++k)
            RwVertex(-kHalf + step * static_cast<float>(i), kTop, -kHalf + step * static_cast<float>(k));
    }
    for (int i = 0; i + 1 < kGrid; ++i) {
        for (int k = 0; k + 1 < kGrid; ++k) {
            const int a = 1 + i * kGrid + k;
            RwQuad(a, a + 1, a + 1 + kGrid, a + kGrid);
        }
    }
    for (float x : {-kHalf, kHalf}) {
        for (float z : {-kHalf, kHalf}) RwVertex(x, 0, z);
    }
    return RwClumpEnd();
}

// A PELLION-tagged mill whose head carries a short flat end mill of radius
// 0.005 over the stock's centre, the tool's tip at 0.205.
RwClump mill(SimWindowContext& context, RwClump stock) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump root = RwClumpEnd();
    const RwClump x = tagged(root, 2);
    const RwClump y = tagged(x, 3);
    const RwClump head = tagged(y, 4);
    tagged(root, 5);
    const RwClump spindle = tagged(head, 100);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 0.21f, 0, rwREPLACE);
    RwTransformClump(spindle, m, rwREPLACE);
    RwClumpBegin();
    RwTranslateCTM(0, -0.0025f, 0);
    RwBlock(0.01f, 0.005f, 0.01f);
    const RwClump tool = RwClumpEnd();
    RwAddChildToClump(spindle, tool);
    koObjectData r;
    std::strcpy(r.type, "PELLION");
    std::strcpy(r.name, "PELLION1");
    r.intId = 1;
    r.scale[0] = 1;
    r.digitalInput = static_cast<std::int32_t>(tool);
    r.linkedClump = static_cast<std::int32_t>(stock);
    r.approachVertex = RwGetClumpNumVertices(stock);
    r.productionLine[0] = 1;
    AttachObjectRecord(root, r);
    RwAddClumpToScene(context.scene, root);
    return root;
}

void BM_CuttingSetPosWithProbes(benchmark::State& state) {
    SimWindowContext context;
    ko3d_bench::open_cell_context(context);
    const RwClump stock = grid_stock();
    RwAddClumpToScene(context.scene, stock);
    RegisterCellObject(context, mill(context, stock), 1);
    ControllerChannels& channels = cell_state(context).channels[1];
    channels.count = 1;
    channels.outputs[0].state = kChannelOn;  // the spindle output
    context.initState = kInitSendAll;
    // Plunged 0.01 deep, so the tool's top is below the stock's and the
    // probes run; then across the stock in 0.1 mm steps.
    ProcessCellCommand(context, "CNCSETPOS 1 0 0 -100000 0 100");
    long x = 0;
    for (auto _ : state) {
        x += 1000;
        if (x > 800000) x = -800000;
        ProcessCellCommand(context, "CNCSETPOS 1 " + std::to_string(x) + " 0 -100000 0 100");
    }
    state.counters["budget_ms"] = 20;
    ForgetStockMeshes();
    ForgetCellState(context);
    RwDestroyScene(context.scene);
    SetCurrentContext(nullptr);
    RwClose();
}
BENCHMARK(BM_CuttingSetPosWithProbes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
