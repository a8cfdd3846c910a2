/*
 * Passes the kernel's tool changer events on to the machine model of the 3D window. Calls that
 * change the model go through on_model, which runs them at once on the application's thread and
 * queues them there from another one. CarouselPosition needs an answer straight away, so it reads
 * the model on the calling thread. The shared model pointer is fetched anew for each piece of work
 * and held until that work ends.
 */
#include "control/verify/machine3d/ui/changer_view_hooks.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>

#include "control/kernel/machine/changer_view.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"

namespace machine3d {

namespace {

// The model is looked up when the work runs: a window closed meanwhile
// leaves nothing to do.
void on_model(std::function<void(CVirtualMachine&)> work) {
    auto run = [work = std::move(work)] {
        if (const std::shared_ptr<CVirtualMachine> model = program_machine_model()) work(*model);
    };
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no event loop to post to, so the work runs in place.
    if (!app || QThread::currentThread() == app->thread()) {
        run();
        return;
    }
    QMetaObject::invokeMethod(app, run, Qt::QueuedConnection);
}

class ModelChangerView : public ChangerView {
public:
    void StationToolChanged(int station, int tool) override {
        on_model([station, tool](CVirtualMachine& model) {
            model.SetStationTool(station, tool);
            model.RefreshTool();
        });
    }
    void CurrentStationChanged(int) override {
        on_model([](CVirtualMachine& model) { model.UpdateAtcStation(); });
    }
    int CarouselPosition() const override {
        const std::shared_ptr<CVirtualMachine> model = program_machine_model();
        // -1 tells the caller that there is no model to ask.
        return model ? model->CarouselPosition() : -1;
    }
    void ShowCarousel(int position) override {
        on_model([position](CVirtualMachine& model) {
            model.SetCarouselPosition(position);
            model.MoveChanger(0, 0);
            model.SendCommand("RENDER", true);
        });
    }
    void MechanicsMoved(int what, int on) override {
        on_model([what, on](CVirtualMachine& model) {
            model.MoveChanger(what, on);
            // The simulated changer moves within a run too: it is drawn.
            if (model.Simulation()) model.SendCommand("RENDER", true);
        });
    }
};

}  // namespace

void install_changer_view() {
    // Static, so the pointer given to the kernel stays valid after this function returns.
    static ModelChangerView view;
    set_changer_view(&view);
}

}  // namespace machine3d
