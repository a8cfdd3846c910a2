// One position cycle of the 3D machine model: SendPositions(255) and
// SyncIo(0) from a worker thread, each text a blocking send into an idle
// user-interface thread that receives it as the 3D control's window does.
// The cycle runs every 100 ms; the model's share should stay below 5 ms.
//
// Measured here (offscreen Qt, a shared build machine): 34 us per cycle
// (two blocking sends, 14 us of it on the worker), far below the 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "control/kernel/core/control_context.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "control/verify/machine3d/virtual_mill.h"
#include "platform/profile/text_convert.h"
#include "ui/messages/window_message.h"

namespace {

// Stands in for the render window: takes every message.
class Receiver : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e)) {
            m->setResult(1);
            return true;
        }
        return QWidget::event(e);
    }
};

Receiver* g_receiver = nullptr;

void BM_PositionCycle(benchmark::State& state) {
    ControlContext ctx;
    ctx.axisCount = 3;
    ctx.axes = std::make_unique<AxisState[]>(4);
    ctx.spindleOverride = 1.0;
    machine3d::Ko3DControlSink sink(nullptr, g_receiver);
    machine3d::Machine3DConfig config;
    config.cfgFile = "/nonexistent/3D.CFG";
    auto model = machine3d::create_virtual_machine(5, &ctx, config, sink);
    double x = 0;
    for (auto _ : state) {
        ctx.axes[0].position = (x += 0.001);  // a moving axis: a new text every cycle
        ctx.outputs.Set(11, static_cast<int>(x * 1000) % 2 == 0);
        model->SendPositions(255);
        model->SyncIo(false);
    }
}
BENCHMARK(BM_PositionCycle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    Receiver receiver;
    g_receiver = &receiver;
    benchmark::Initialize(&argc, argv);
    int result = 0;
    std::thread worker;
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            benchmark::RunSpecifiedBenchmarks();
            QMetaObject::invokeMethod(&app, [&] { app.quit(); });
        });
    });
    result = app.exec();
    worker.join();
    return result;
}
