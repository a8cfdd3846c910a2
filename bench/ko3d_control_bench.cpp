// The 3D control against its 55 ms tick: draining 100 queued commands and
// one timer step of an empty cell, through a real render window offscreen
// on "NullDevice".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/profile/text_convert.h"
#include "sim3d/control/create_render_window.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/control/sim_timer.h"
#include "sim3d/control/window_context.h"
#include "sim3d/control/window_host_sink.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"

namespace {

class NoTimer : public ko3d::SimTimer {};

// One host window with one render window of the mode; boxes are dropped.
struct Cell {
    explicit Cell(int mode) {
        ko3d::set_sim_devices({"NullDevice"});
        ko3d::set_sim_box_sink([](const ko3d::SimMessageBox&) { return 1; });
        ko3d::set_sim_timer_factory([](QObject*, int, int, ko3d::SimTimerTick) { return std::make_unique<NoTimer>(); });
        host.resize(800, 600);
        window = ko3d::CreateRenderWindow(&host, mode, "", 0);
    }
    QWidget host;
    ko3d::RenderWindow* window = nullptr;
};

void BM_Drain100QueuedCommands(benchmark::State& state) {
    Cell cell(ko3d::kModeCimSimulation);
    ko3d::SimWindowContext& context = *cell.window->context();
    // Replies reach the host window: the words below all answer it.
    const std::string commands[] = {"MESSAGE PART 17 READY", "SETRENDER 1 1", "INIT 1 2", "UNKNOWNWORD 1 2 3"};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) {
            const std::string& text = commands[i % 4];
            ko3d::QueueCommand(context,
                               {ko3d::COPYDATA_SIM_COMMAND, static_cast<std::int32_t>(text.size()), text.data()});
        }
        state.ResumeTiming();
        cell.window->makeCurrent();
        benchmark::DoNotOptimize(ko3d::DrainCommandQueue(context));
    }
}
BENCHMARK(BM_Drain100QueuedCommands)->Unit(benchmark::kMicrosecond);

void BM_TimerStepOfAnEmptyCell(benchmark::State& state) {
    Cell cell(ko3d::kModeCellSimulation);
    ko3d::engine().timedStepOn = true;
    // The cell's timeline reports a change on every tick, so each step redraws.
    ko3d::sim_hooks().stepTimeline = [](ko3d::SimWindowContext&) { return true; };
    for (auto _ : state) cell.window->onTimer(3);
}
BENCHMARK(BM_TimerStepOfAnEmptyCell)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
