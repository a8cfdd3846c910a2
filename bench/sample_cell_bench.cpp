// The sample cell of data/sim3d: how long its scene file takes to load
// (objects built from the resource folder, environment, cameras; goal under
// one second), and how fast it renders at 1280 x 800 through the scene
// library's OpenGL renderer (goal 60 frames per second or more). The frame
// needs a display with OpenGL: run it under
//   xvfb-run -a -s '-screen 0 1280x800x24' build/bin/sample_cell_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/profile/text_convert.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/render/rwl.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/scene_files.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kGoalFps = 60, kGoalLoadMs = 1000;
const char* const kSampleCell = KO3D_SAMPLE_DIR "/SampleCell.3DC";

// Each benchmark leaves its figure here for the summary lines that main prints at the end. The
// library may call a benchmark function several times while it settles on an iteration count, so
// the last call's figure is the one that stands.
double loadMs = 0, measuredFps = 0;

// One render window's context without a window, on the device given.
struct BenchWindow {
    ko3d::SimWindowContext context;
    ko3d::RwlSceneObjects objects;

    // RwOpen comes first because the scene, light and camera made below belong to the library it
    // opens. When it fails, nothing has been set up and the caller must not call close(). On
    // success the engine state and the current context point into this object, so it has to stay
    // in place until close().
    bool open(const char* device) {
        if (!RwOpen(device)) return false;
        ko3d::EngineState& state = ko3d::engine();
        state.sceneObjects = &objects;
        state.resourceFolder = KO3D_RESOURCE_DIR;
        state.mode = ko3d::kModeCellSimulation;
        RwSetShapePath(KO3D_RESOURCE_DIR, 1);
        context.scene = RwCreateScene();
        context.light = RwCreateLight(1, 0.5f, -0.8f, 0.3f, 1.0f);
        RwAddLightToScene(context.scene, context.light);
        context.mainView.camera = RwCreateCamera(kWidth, kHeight);
        RwSetCameraViewport(context.mainView.camera, 0, 0, kWidth, kHeight);
        // The view window keeps the viewport's proportions: 0.6 wide and 0.6 * 800 / 1280 = 0.375
        // high, so shapes are not stretched. The product runs from left to right in float; kHeight
        // / kWidth on its own would be an integer division giving 0.
        RwSetCameraViewwindow(context.mainView.camera, 0.6f, 0.6f * kHeight / kWidth);
        RwSetCameraNearClipping(context.mainView.camera, 0.025f);
        ko3d::SetCurrentContext(&context);
        return true;
    }
    // The environment is freed while the library is still open and the context still current. The
    // engine state is reset before the window goes out of scope, because open() stored the address
    // of `objects` in it.
    void close() {
        ko3d::FreeEnvironment(context);
        ko3d::SetCurrentContext(nullptr);
        RwClose();
        ko3d::reset_engine_state();
    }
    // The camera where the view's record puts it, as the render windows place it.
    void place_camera() {
        const ko3d::CameraView& v = context.mainView;
        // Angles are in degrees and become radians here; p raises the camera above the target and
        // y swings it round the vertical axis. With an angle of 30, a yaw of 0 and a distance of
        // 9, the camera stands 4.5 above the target and about 7.79 from it along Z.
        const double rad = 0.017453289, p = v.CameraAngle * rad, y = v.CameraYAngle * rad, d = v.FixedDistance;
        const RwMatrix turn = RwCreateMatrix();
        // rwREPLACE discards any earlier orientation, so repeated calls do not add up. Pointing
        // comes last because the direction depends on where the camera stands.
        RwRotateMatrix(turn, 0, 1, 0, 180, rwREPLACE);
        RwTransformCamera(v.camera, turn, rwREPLACE);
        RwDestroyMatrix(turn);
        RwSetCameraPosition(v.camera, static_cast<float>(v.Target[0] + d * std::sin(y) * std::cos(p)),
                            static_cast<float>(v.Target[1] + d * std::sin(p)),
                            static_cast<float>(v.Target[2] + d * std::cos(y) * std::cos(p)));
        RwPointCamera(v.camera, v.Target[0], v.Target[1], v.Target[2]);
    }
};

void BM_LoadSampleCell(benchmark::State& state) {
    BenchWindow window;
    if (!window.open("NullDevice")) {
        state.SkipWithError("the scene library does not open");
        return;
    }
    int objects = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!ko3d::SimLoad3DFile(kSampleCell)) state.SkipWithError("the sample cell does not load");
        // Cleared on each pass so that the counter shows the objects of one load, not the sum over
        // all iterations.
        objects = 0;
        RwForAllClumpsInScene(
            window.context.scene,
            [](RwClump c, void* n) {
                // Clumps without an object record are left out of the count.
                if (ko3d::ObjectRecord(c)) ++*static_cast<int*>(n);
                return 1;
            },
            &objects);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Mean time of one load: 3 loads in 1,200 ms give 400 ms. The count of objects falls inside
    // the measured span as well.
    loadMs = state.iterations() ? ms / static_cast<double>(state.iterations()) : 0;
    state.counters["objects"] = objects;
    // A reload destroys the objects first: leave an empty scene behind.
    ko3d::ResetScene(window.context, "*.3DC");
    window.close();
}
BENCHMARK(BM_LoadSampleCell)->Unit(benchmark::kMillisecond)->UseRealTime();

bool draw(const BenchWindow& window) {
    const RwCamera camera = window.context.mainView.camera;
    return RwBeginCameraUpdate(camera, nullptr) && RwClearCameraViewport(camera) &&
           RwRenderScene(window.context.scene) && RwEndCameraUpdate(camera);
}

void BM_SampleCellFrame(benchmark::State& state) {
    BenchWindow window;
    if (!window.open("MSWindows")) {
        state.SkipWithError("no OpenGL 3.3 context: run under xvfb-run");
        return;
    }
    if (!ko3d::SimLoad3DFile(kSampleCell)) {
        state.SkipWithError("the sample cell does not load");
        window.close();
        return;
    }
    // Placed only after the load, so that the camera follows the view record as it stands with the
    // cell in the scene.
    window.place_camera();
    if (!draw(window)) {  // the first frame builds every clump's buffers
        state.SkipWithError("the frame was not drawn");
        window.close();
        return;
    }
    // The clock starts after the warm-up frame, which keeps the one-time building of buffers out
    // of the rate.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!draw(window)) state.SkipWithError("a frame was not drawn");
        // Fetching the picture is part of the timed frame, and DoNotOptimize keeps the compiler
        // from treating its result as unused.
        benchmark::DoNotOptimize(RwGetCameraImage(window.context.mainView.camera).constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measuredFps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
    state.counters["fps"] = measuredFps;
    // SAMPLE_CELL_PICTURE=file.png keeps the last frame to look at.
    if (const char* keep = std::getenv("SAMPLE_CELL_PICTURE"))
        RwGetCameraImage(window.context.mainView.camera).save(QString::fromLocal8Bit(keep));
    ko3d::ResetScene(window.context, "*.3DC");
    window.close();
}
// Wall time decides the run length, at least 3 seconds of it: about 180 frames at the goal rate.
BENCHMARK(BM_SampleCellFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt needs its application object before anything else of its GUI side is used. On Unix its
    // construction also sets the C locale from the environment, so the text rules are settled
    // after it, before any figure is printed.
    QGuiApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("sample cell loads in %.1f ms, %s (goal under %.0f ms)\n", loadMs,
                loadMs < kGoalLoadMs ? "MET" : "NOT MET", kGoalLoadMs);
    // Exactly 60 frames per second meets this goal, while a load of exactly 1,000 ms misses the
    // other one. The verdicts appear only in the text; the exit code is 0 either way.
    std::printf("sample cell at %d x %d: %.1f frames per second, %s (goal %.0f)\n", kWidth, kHeight, measuredFps,
                measuredFps >= kGoalFps ? "MET" : "NOT MET", kGoalFps);
    return 0;
}
