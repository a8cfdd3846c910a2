#pragma once
// A session of the control program as an operator meets it: the started
// application with its main frame, programs opened from its data folder, the
// machine's time driven by the test, and clicks on the operator panel.

#include <QApplication>
#include <QMouseEvent>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/run_host.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/operator_panel/dlg_panel.h"

namespace app_test {

class OperatorSession : public AppInstallation {
protected:
    // A test that failed while it drove the time leaves the app running:
    // its threads must move the time themselves while it is destroyed.
    void TearDown() override {
        manualClock.drive_from_any_thread();
        // A fatal failure left before the test shut the program down: a run
        // may still be under way, and destroying the program under it would
        // hide the failure behind a crash.
        if (app_ && HasFatalFailure()) ExitApp();
        AppInstallation::TearDown();
    }

    CWVDR32App& Started() {
        CWVDR32App& app = StartedApp();
        app_ = &app;
        frame_ = app.MainFrame();
        return app;
    }
    ControlContext* Ctx() const { return app_->Context(); }

    CNCDoc* Open(const std::string& name, const std::string& text) {
        const fs::path path = DataFolder() / name;
        std::ofstream(path, std::ios::binary) << text;
        if (!app_->Templates().Find(DocumentTemplates::kProgram)->open(path.string())) return nullptr;
        return NCDocuments::Instance().FindByPath(path.string());
    }

    // Pumps the program's events until `done`, at most a minute of real time
    // (a loaded machine runs the test slowly; the bound only ends a hang).
    template <typename F>
    bool PumpUntil(F done) {
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
        }
        return true;
    }
    // Pumps for `time` of the machine's time.
    void PumpFor(std::chrono::milliseconds time) {
        const uint64_t end = platform::now_ms() + static_cast<uint64_t>(time.count());
        while (platform::now_ms() < end) Pump();
    }
    void Pump() {
        run_host().PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (drivingTime_) manualClock.advance(2);
    }
    // From here on the machine's time moves only with this thread's pumps
    // and waits: the machine's threads cannot race through the program while
    // a loaded machine keeps this thread from running.
    void DriveTimeFromTheTest() {
        manualClock.drive_from_this_thread();
        drivingTime_ = true;
    }
    // Shutting down waits for the machine's threads, which must then move
    // the time themselves again.
    void ExitApp() {
        drivingTime_ = false;
        manualClock.drive_from_any_thread();
        app_->ExitInstance();
    }

    double Position(int axis) const {
        std::lock_guard lock(ctl_position_lock());
        return Ctx()->axes[axis].position;
    }
    void MoveTo(double x, double y) {
        double target[4] = {x, y, Position(2), 0};
        ASSERT_TRUE(ctl_move_to(Ctx(), target, 200.0));
        ASSERT_TRUE(PumpUntil([&] {
            ctl_update_positions(Ctx());
            return ctl_moving_axes(Ctx(), 0xF) == 0;
        }));
    }

    CDlgPanel* OperatorPanel() const { return frame_->findChild<CDlgPanel*>(); }
    void ClickPanel(int id) {
        CODCheckBox* button = OperatorPanel()->Button(id);
        ASSERT_NE(button, nullptr);
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(button, &release);
    }

    CWVDR32App* app_ = nullptr;
    CMainFrame* frame_ = nullptr;
    bool drivingTime_ = false;
};

}  // namespace app_test
