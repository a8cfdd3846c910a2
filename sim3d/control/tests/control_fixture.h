// A host window holding the 3D control, created by class id, offscreen on
// "NullDevice": replies and posted messages reach the host window, message
// boxes are recorded, the render windows' timers are stepped by hand and
// the clock is a manual one.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/time/clock.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/control/sim_timer.h"
#include "sim3d/control/window_context.h"
#include "sim3d/control/window_host_sink.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"
#include "ui/messages/copy_data_receiver.h"

namespace ko3d::test {

// A window message other than WM_COPYDATA as the host got it, whether it was posted or sent.
struct PostedMessage {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class HostWindow : public QWidget {
public:
    std::vector<std::string> replies;
    std::vector<PostedMessage> posted;
    std::function<void(const std::string&)> onReply;

    HostWindow() { resize(640, 480); }

protected:
    // Window messages are recorded here and go no further; ordinary Qt events pass on to QWidget.
    // Copy data with a code other than COPYDATA_SIM_REPLY is not recorded but is still answered.
    bool event(QEvent* e) override {
        auto* m = ui::WindowMessage::from(e);
        if (!m) return QWidget::event(e);
        if (m->message() == ui::WM_COPYDATA) {
            const ui::CopyData* data = ui::CopyData::of(*m);
            if (data && data->dwData == COPYDATA_SIM_REPLY) {
                // The text is copied by its length, so it needs no terminating zero and outlives
                // the sender's buffer.
                replies.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
                // The callback runs inside the delivery, after the reply is stored, so a test can
                // send a further command from within a reply.
                if (onReply) onReply(replies.back());
            }
        } else {
            posted.push_back({m->message(), m->wParam(), m->lParam()});
        }
        // This is the value a sender gets back from send_message; the notification test expects
        // this 1.
        m->setResult(1);
        return true;
    }
};

// Timers that tick only when the test says so.
class ManualTimers {
public:
    // Shared by the list and the timer's handle, so an entry stays readable after its handle is
    // gone.
    struct Entry {
        QObject* owner;
        int id;
        int intervalMs;
        SimTimerTick tick;
        bool alive = true;
    };
    class Handle : public SimTimer {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        // The entry is only marked dead, not taken out of the list, so a timer may be destroyed
        // during a tick.
        ~Handle() override { entry_->alive = false; }

    private:
        std::shared_ptr<Entry> entry_;
    };

    // The returned function keeps a pointer to this object, so it must be uninstalled before the
    // object goes; TearDown does that.
    SimTimerFactory factory() {
        return [this](QObject* owner, int id, int intervalMs, SimTimerTick tick) {
            auto entry = std::make_shared<Entry>(Entry{owner, id, intervalMs, std::move(tick)});
            entries.push_back(entry);
            return std::make_unique<Handle>(entry);
        };
    }
    // One period of every live timer, the clock moved on by the period.
    void tick(platform::ManualClock& clock) {
        // The clock moves first, so the callbacks already see the new time. The step is
        // kSimTimerIntervalMs whatever interval the timer asked for.
        clock.advance(kSimTimerIntervalMs);
        // The loop runs over a copy, since a tick may start a timer and grow the list. A timer
        // started here first ticks in the next period, and one stopped by an earlier tick is
        // skipped.
        for (auto& entry : std::vector(entries)) {
            if (entry->alive) entry->tick(entry->id);
        }
    }
    std::vector<std::shared_ptr<Entry>> entries;
};

class ControlFixture : public ::testing::Test {
protected:
    // The devices, box sink and timer factory are in place before a test makes its first control,
    // so its windows start with the test's versions.
    void SetUp() override {
        reset_engine_state();
        set_sim_devices({"NullDevice"});
        set_sim_box_sink([this](const SimMessageBox& box) {
            boxes.push_back(box);
            // The answer given to a message box unless a test installs its own sink.
            return 1;
        });
        set_sim_timer_factory(timers.factory());
        host = std::make_unique<HostWindow>();
    }
    void TearDown() override {
        // The controls go first, while their host window and the test's hooks still exist; the
        // global settings are put back after that.
        controls.clear();
        host.reset();
        set_sim_timer_factory(nullptr);
        sim_hooks() = SimHooks{};
        set_sim_box_sink(nullptr);
        set_sim_devices({"MSWindows", "MSWindowsWinG", "NullDevice"});
        reset_engine_state();
    }

    // A new control by class id, activated in place in the host window.
    std::shared_ptr<IDispatch> make_control() {
        std::shared_ptr<IDispatch> control;
        EXPECT_EQ(platform::com::create_instance(std::string(kClsidKo3DSimCtrl), &control), platform::com::S_OK);
        if (!control) return nullptr;
        // A control takes its host window here, so this has to come before Open3D.
        platform::com::query<IKo3DSimEmbedding>(control)->InPlaceActivate(host.get());
        // The fixture holds a reference too, so a control lives until TearDown even when the test
        // lets go of its own.
        controls.push_back(control);
        return control;
    }
    static IKo3DSimEmbedding& embedding(const std::shared_ptr<IDispatch>& control) {
        return *platform::com::query<IKo3DSimEmbedding>(control);
    }
    // Open3D through the dispatch table: the render window's id, 0 for none.
    std::int32_t open3d(IDispatch& control, int mode, const std::string& file = "") {
        Variant result;
        EXPECT_EQ(platform::com::call(control, "Open3D", {std::int16_t(mode), file, std::int16_t(0)}, &result),
                  platform::com::S_OK);
        // Starting at -1 keeps a failed conversion apart from 0, which means no window.
        std::int32_t id = -1;
        EXPECT_EQ(result.to(id), platform::com::S_OK);
        return id;
    }
    std::int16_t call_short(IDispatch& control, std::string_view name, std::initializer_list<Variant> args = {}) {
        Variant result;
        EXPECT_EQ(platform::com::call(control, name, args, &result), platform::com::S_OK) << name;
        // -1 marks a result that could not be converted, since 0 and 1 are ordinary answers.
        std::int16_t value = -1;
        EXPECT_EQ(result.to(value), platform::com::S_OK) << name;
        return value;
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const SimMessageBox& box : boxes) texts.push_back(box.text);
        return texts;
    }

    // The clock is declared before installClock, so it is built first and destroyed last and the
    // installed clock stays valid. The timers likewise outlive the controls declared below them.
    platform::ManualClock clock{5'000'000};
    platform::ScopedClock installClock{clock};
    ManualTimers timers;
    std::vector<SimMessageBox> boxes;
    std::unique_ptr<HostWindow> host;
    std::vector<std::shared_ptr<IDispatch>> controls;
};

}  // namespace ko3d::test
