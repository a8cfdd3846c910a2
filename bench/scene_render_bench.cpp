// The scene library's OpenGL renderer on a scene the size of the sample
// cell: 150 clumps of 400 quads (60,000 polygons), a fifth of them textured,
// two lights, drawn at 1280 x 800 into a camera's framebuffer and read back
// as its picture (goal: 60 frames per second or more). Needs a display with
// OpenGL: run it under xvfb-run -a -s '-screen 0 1600x1000x24'.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/profile/text_convert.h"
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kClumps = 150, kSegments = 20, kRings = 20;  // 400 quads a clump
constexpr double kGoalFps = 60;

double measuredFps = 0;

// A ball of kSegments x kRings quads, counter-clockwise from outside.
std::unique_ptr<rwl::Clump> ball(float radius, rwl::Colour colour, rwl::Texture* texture, bool smooth) {
    auto clump = std::make_unique<rwl::Clump>();
    for (int ring = 0; ring <= kRings; ++ring) {
        const double theta = 3.141592 * ring / kRings;
        for (int segment = 0; segment <= kSegments; ++segment) {
            const double phi = 2 * 3.141592 * segment / kSegments;
            rwl::Vertex v;
            v.position = {static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                          static_cast<float>(radius * std::cos(theta)),
                          static_cast<float>(radius * std::sin(theta) * std::sin(phi))};
            v.u = 4.0f * static_cast<float>(segment) / kSegments;
            v.v = 2.0f * static_cast<float>(ring) / kRings;
            clump->vertices.push_back(v);
        }
    }
    const auto at = [](int ring, int segment) { return ring * (kSegments + 1) + segment; };
    for (int ring = 0; ring < kRings; ++ring)
        for (int segment = 0; segment < kSegments; ++segment) {
            rwl::Polygon p;
            p.vertices = {at(ring, segment), at(ring, segment + 1), at(ring + 1, segment + 1), at(ring + 1, segment)};
            p.colour = colour;
            p.surface = {0.6f, 0.3f, 0.2f};
            p.lightSampling = smooth ? rwSMOOTH : rwFLAT;
            p.texture = texture;
            p.textureMode = texture ? rwTEXTUREREPEAT : 0;
            clump->polygons.push_back(p);
        }
    return clump;
}

RwTexture checkerTexture() {
    auto texture = std::make_unique<rwl::Texture>();
    texture->width = texture->height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texture->pixels.push_back(((x / 8 + y / 8) % 2) ? 0xFFE0E0E0u : 0xFF404080u);
    return rwl::Library::get().adopt(std::move(texture));
}

struct CellScene {
    RwScene scene = 0;
    RwCamera camera = 0;
    RwTexture texture = 0;
};

CellScene buildCellScene(int width, int height) {
    rwl::Library& lib = rwl::Library::get();
    CellScene cell;
    cell.scene = RwCreateScene();
    cell.texture = checkerTexture();
    for (int i = 0; i < kClumps; ++i) {
        const rwl::Colour colour{0.3f + 0.7f * static_cast<float>(i % 3 == 0),
                                 0.3f + 0.7f * static_cast<float>(i % 3 == 1),
                                 0.3f + 0.7f * static_cast<float>(i % 3 == 2)};
        auto clump = ball(0.2f, colour, i % 5 == 0 ? lib.texture(cell.texture) : nullptr, i % 2 == 0);
        // 15 x 10 on the 8 x 8 m floor.
        clump->matrix = rwl::Mat4::translation(-3.5f + 0.5f * static_cast<float>(i % 15), 0.2f,
                                               -3.0f + 0.66f * static_cast<float>(i / 15));
        RwAddClumpToScene(cell.scene, lib.adopt(std::move(clump)));
    }
    RwAddLightToScene(cell.scene, RwCreateLight(rwDIRECTIONAL, 0.5f, 0.6f, 0.3f, 1.0f));
    RwAddLightToScene(cell.scene, RwCreateLight(rwDIRECTIONAL, -0.5f, -0.6f, -0.3f, 1.0f));

    // A scene view: pitch 30, yaw 0, 9 m from the floor's centre.
    cell.camera = RwCreateCamera(width, height);
    const RwMatrix turn = RwCreateMatrix();
    RwRotateMatrix(turn, 0, 1, 0, 180, rwREPLACE);
    RwTransformCamera(cell.camera, turn, rwREPLACE);
    RwDestroyMatrix(turn);
    RwSetCameraPosition(cell.camera, 0, 9 * 0.5f, 9 * 0.866f);
    RwPointCamera(cell.camera, 0, 0, 0);
    RwSetCameraViewwindow(cell.camera, 0.6f * static_cast<float>(width) / static_cast<float>(height), 0.6f);
    RwSetCameraNearClipping(cell.camera, 0.025f);
    RwSetCameraBackColor(cell.camera, 0.6f, 0.6f, 0.6f);
    return cell;
}

bool drawFrame(const CellScene& cell) {
    return RwBeginCameraUpdate(cell.camera, nullptr) && RwClearCameraViewport(cell.camera) &&
           RwRenderScene(cell.scene) && RwEndCameraUpdate(cell.camera);
}

void BM_CellSceneFrame(benchmark::State& state) {
    if (!RwOpen("MSWindows")) {
        state.SkipWithError("no OpenGL 3.3 context: run under xvfb-run");
        return;
    }
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const CellScene cell = buildCellScene(width, height);
    if (!drawFrame(cell)) {  // the first frame builds every clump's buffers
        state.SkipWithError("the frame was not drawn");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!drawFrame(cell)) state.SkipWithError("a frame was not drawn");
        benchmark::DoNotOptimize(RwGetCameraImage(cell.camera).constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
    if (width == kWidth && height == kHeight) measuredFps = fps;
    state.counters["fps"] = fps;
    state.counters["polygons"] = kClumps * kSegments * kRings;

    // SCENE_BENCH_PICTURE=file.png keeps the last frame to look at.
    if (const char* keep = std::getenv("SCENE_BENCH_PICTURE"); keep && width == kWidth)
        RwGetCameraImage(cell.camera).save(QString::fromLocal8Bit(keep));

    // Picking the same scene at the picture's centre, for comparison.
    RwPickRecord record;
    const auto pickStart = std::chrono::steady_clock::now();
    constexpr int kPicks = 100;
    for (int i = 0; i < kPicks; ++i) RwPickScene(cell.scene, width / 2 + i, height / 2, cell.camera, &record);
    state.counters["pick_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pickStart).count() / kPicks;
    RwClose();
}
// The goal's size, and a quarter of it to tell filling pixels from the rest.
BENCHMARK(BM_CellSceneFrame)
    ->Args({kWidth, kHeight})
    ->Args({kWidth / 2, kHeight / 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("cell scene at %d x %d: %.1f frames per second, %s (goal %.0f)\n", kWidth, kHeight, measuredFps,
                measuredFps >= kGoalFps ? "MET" : "NOT MET", kGoalFps);
    return 0;
}
