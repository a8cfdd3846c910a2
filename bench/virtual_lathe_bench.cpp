// The virtual lathe's two costs: rebuilding the lathe (a 12-inch sliced
// stock at the default slice width, 600 slices, and a full eight-station
// turret) after a set-up change, and one CNCSETPOS text of the position
// cycle, here into a sink that drops it (the blocking send into the
// window is measured by machine3d_cycle_bench).
//
// Targets: a rebuild under 200 ms, one SendPositions under 1 ms.
// Measured here (a shared build machine): about 46 ms per rebuild and
// 0.3 us per SendPositions.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/vm/virtual_lathe.h"

namespace {

struct DroppingSink : machine3d::Machine3DSink {
    ko3d::koObjectData record;
    void SendText(const std::string&) override {}
    bool FindObject(const std::string&, ko3d::koObjectData& out) override {
        out = record;
        return record.clump != 0;
    }
    void ShowMessage(const std::string&) override {}
};

struct HexagonInserts : lathe_vm::LatheToolShapes {
    bool Shape(int tool, lathe_vm::LatheToolShape& out) const override {
        out.toolType = tool;
        out.points = {0, 0, 0.2, 0, 0.3, 0.15, 0.2, 0.3, 0, 0.3, -0.1, 0.15};
        out.maxX = 0.3, out.minX = -0.1, out.height = -0.3;
        return true;
    }
};

RwClump part(int tag) {
    RwClumpBegin();
    RwBlock(0.01f, 0.01f, 0.01f);
    RwSetTag(tag);
    return RwClumpEnd();
}

// The lathe's parts that a rebuild touches: the holder base, the turret
// with its eight mounts, the tool post's carrier.
RwClump lathe_scene() {
    RwModelBegin();
    RwClumpBegin();
    RwBlock(0.5f, 0.1f, 0.3f);
    part(2);
    part(4);
    RwClumpBegin();
    RwSetTag(100);
    for (int s = 0; s < 8; ++s) part(101 + s);
    RwClumpEnd();
    const RwClump machine = RwClumpEnd();
    RwModelEnd();
    return machine;
}

struct Lathe {
    // The model writes its input/output map into the scene file at start.
    const std::filesystem::path sceneFile = std::filesystem::temp_directory_path() / "virtual-lathe-bench.3DC";
    const std::filesystem::path cfgFile = std::filesystem::temp_directory_path() / "virtual-lathe-bench-3D.CFG";
    ControlContext ctx;
    CATC turret;
    DroppingSink sink;
    std::unique_ptr<lathe_vm::CVirtualLathe> model;

    Lathe() {
        ctx.axisCount = 2;
        ctx.axes = std::make_unique<AxisState[]>(2);
        ctx.spindleOverride = 1.0;
        turret.stationCount = 8;
        for (int s = 0; s < 8; ++s) turret.SetStationTool(s, s + 1);
        ctx.toolChanger = &turret;
        sink.record.clump = lathe_scene();
        RwSetClumpData(sink.record.clump, &sink.record);
        machine3d::Machine3DConfig config;
        config.machineName = "VDK1";
        config.cfgFile = cfgFile.string();
        config.sceneFile = sceneFile.string();
        config.atcActive = true;
        config.startWait.program = "/nonexistent/wait-program";
        model = lathe_vm::create_virtual_lathe(1, &ctx, config, sink, std::make_shared<HexagonInserts>());
        model->SerializeSettings(false);
        model->verify3D = 1;
        model->stockPolygon = 0.02;
        model->stockSize = {12, 1.5};
        model->Initialize();
    }
    ~Lathe() {
        ctx.toolChanger = nullptr;
        std::filesystem::remove(sceneFile);
        std::filesystem::remove(cfgFile);
        RwDestroyClump(sink.record.clump);
    }
};

void BM_RebuildLathe(benchmark::State& state) {
    Lathe lathe;
    for (auto _ : state) {
        lathe.model->BuildFixtures();
        lathe.model->Render();
        lathe.model->BuildChanger();
    }
    state.counters["slices"] = lathe.sink.record.approachVertex;
}
BENCHMARK(BM_RebuildLathe)->Unit(benchmark::kMillisecond);

void BM_SendPositions(benchmark::State& state) {
    Lathe lathe;
    double z = 0;
    for (auto _ : state) {
        lathe.ctx.axes[0].position = (z += 0.001);
        lathe.model->SendPositions(255);
    }
}
BENCHMARK(BM_SendPositions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RwOpen("NullDevice");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RwClose();
    return 0;
}
