// A verify of a big program at the fastest speed, as the verification
// window runs it: the sample mill on the simulation, the window's session
// (recorder, player, player thread, pacing) recording through the hooks,
// and the user-interface thread's picture brought up to date every 30 ms
// as the view's repaint timer does. Reports the time from the start of the
// verify to the finished picture (goal: within 2 s for 500,000 moves with
// either player) and the longest the user-interface thread spent in one
// paint.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/surfacing_program.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/tools/ncrun_machine.h"
#include "control/verify/centerline_player.h"
#include "control/verify/ui/picture_cache.h"
#include "control/verify/ui/picture_render.h"
#include "control/verify/ui/solid_picture.h"
#include "control/verify/verify_session.h"
#include "platform/profile/text_convert.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long kMoves = 500000;
constexpr auto kRepaintInterval = std::chrono::milliseconds(30);
// Nothing in this benchmark may wait for ever.
constexpr auto kBound = std::chrono::seconds(600);

class Document : public RunDocument {
public:
    explicit Document(std::string path) : path_(std::move(path)) {}
    bool IsRunning() const override { return running_; }
    void SetRunning(bool on) override { running_ = on; }
    std::string PathName() const override { return path_; }
    void GotoLine(int32_t, int32_t) override {}

private:
    std::string path_;
    bool running_ = false;
};

// The window's size, and the surface the solid engine draws on.
class BenchWindow : public verify::ImageWindow {
public:
    BenchWindow() : ImageWindow(1200, 800) {}
    void* EngineSurface() override { return surface_.Surface(); }
    verify::SolidPicture Picture() const { return surface_.Picture(); }

private:
    verify::SolidSurface surface_;
};

// The verification window's part in a run.
struct WindowHost : HeadlessRunHost {
    void InstallRecordingHooks(ControlContext* ctx) override { session->InstallRecordingHooks(ctx); }
    void FinishRecording(ControlContext* ctx) override { session->RemoveRecordingHooks(ctx); }
    verify::VerifySession* session = nullptr;
};

fs::path work_folder() {
    static fs::path folder;
    if (folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "verify-run-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    }
    return folder;
}

// The sample mill, copied: starting a machine may write into its folder.
fs::path sample_mill() {
    const fs::path copy = work_folder() / "mill";
    if (!fs::exists(copy))
        fs::copy(fs::path(MIVO_SOURCE_DIR) / "data/+SimMill3/#SIM0001", copy, fs::copy_options::recursive);
    return copy;
}

// The view's paint of the solid picture: the engine's redraw hands over
// the stock, which is drawn into the image. Nothing is left for later.
bool paint_solid(verify::VerifySession& session, const BenchWindow& window, QImage& image) {
    session.Player()->Refresh();
    verify::render_solid(window.Picture(), image, QColor(64, 128, 128));
    return false;
}

// state.range(0): the player type (centre line or solid).
void BM_VerifyBigProgramAtFastestSpeed(benchmark::State& state) {
    const int playerType = static_cast<int>(state.range(0));
    const std::string program = (work_folder() / "surfacing.nc").string();
    if (!fs::exists(program) && !write_surfacing_program(program, kMoves))
        return state.SkipWithError("the program cannot be written");
    NcrunMachine machine;
    std::string error;
    if (!machine.Prepare(sample_mill().string(), false, error) || !machine.Start(CONTROLLER_SIMULATION, error))
        return state.SkipWithError(error.c_str());
    ControlContext* ctx = machine.Context();
    ProgramText* text = program_text_create();
    if (!text || !program_text_open_file(text, program, error))
        return state.SkipWithError("the program cannot be read");
    ctx->program = text;

    verify::VerifySession::Options options;
    options.recordPath = (work_folder() / "VERIFY.NCP").string();
    verify::VerifySession session(options);
    session.Settings().playerType = playerType;
    session.SetSpeedIndex(verify::kFastestSpeed);
    BenchWindow window;
    session.OnSize(window.ClientWidth(), window.ClientHeight());
    if (!session.Create(&window)) return state.SkipWithError("no player");
    verify::CCenterLinePlayer* centreLine = session.CenterLine();
    if ((playerType == verify::PLAYER_CENTERLINE) != (centreLine != nullptr))
        return state.SkipWithError("the player of that type cannot be made");
    WindowHost host;
    host.session = &session;
    run_set_host(&host);
    Document document(program);

    // The stock under the whole surfacing program.
    session.Settings().stockOrigin = {0, -6, 0};
    session.Settings().stockSize = {10, 6, 1.5};
    QImage solidImage(window.ClientWidth(), window.ClientHeight(), QImage::Format_RGB32);
    double longestPaintMs = 0, runSeconds = 0, caughtUpSeconds = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        verify::PictureCache picture;
        longestPaintMs = 0;
        const auto start = Clock::now();
        ctl_set_run_flags(ctx, RUN_VERIFY, 1);
        run_program(ctx, &document);
        auto nextPaint = start;
        bool more = true;
        runSeconds = caughtUpSeconds = 0;
        auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        // The user-interface thread: the run's messages, and a repaint
        // every 30 ms until the run has ended and the picture is whole.
        while (Clock::now() - start < kBound) {
            if (host.PumpMessages() == RunHost::Pumped::Nothing) host.IdleProcessing();
            const bool running = ctx->HasRunFlags(RUN_RUNNING);
            if (!running && runSeconds == 0) runSeconds = since();
            if (!running && !session.IsReplaying() && caughtUpSeconds == 0) caughtUpSeconds = since();
            if (Clock::now() < nextPaint) continue;
            nextPaint += kRepaintInterval;
            const auto paintStart = Clock::now();
            if (centreLine)
                more = picture.Update(*centreLine, QSize(window.ClientWidth(), window.ClientHeight()));
            else
                more = paint_solid(session, window, solidImage);
            longestPaintMs =
                std::max(longestPaintMs, std::chrono::duration<double, std::milli>(Clock::now() - paintStart).count());
            if (!ctx->HasRunFlags(RUN_RUNNING) && !session.IsReplaying() && !more) {
                if (caughtUpSeconds == 0) caughtUpSeconds = since();
                break;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        lines = picture.DrawnLines();
        if (run_last_outcome().stopCode != STOP_NORMAL) return state.SkipWithError("the verify did not end normally");
    }
    state.counters["moves"] = static_cast<double>(kMoves);
    state.counters["picture_lines"] = static_cast<double>(lines);
    state.counters["longest_paint_ms"] = longestPaintMs;
    // Of the last verify: when the run ended, and when the player had
    // drawn its last record (the final paint follows).
    state.counters["run_s"] = runSeconds;
    state.counters["player_done_s"] = caughtUpSeconds;
    state.counters["goal_s"] = 2.0;
    run_set_host(nullptr);
    ctx->program = nullptr;
    program_text_free(text);
}

}  // namespace

BENCHMARK(BM_VerifyBigProgramAtFastestSpeed)
    ->ArgName("player")
    ->Arg(verify::PLAYER_CENTERLINE)
    ->Arg(verify::PLAYER_SOLID)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    // The picture is drawn into images: no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
