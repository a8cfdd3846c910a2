// One cell-mode render window without a window: its context made current,
// a host that records what the engine sends it and routes commands sent to
// the render window back in as the window procedure would, a scene of plain
// records, and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/time/clock.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"

namespace ko3d::test {

inline constexpr WindowId kRenderWindow = 100;
inline constexpr WindowId kHostWindow = 7;

class RecordingHost : public HostSink {
public:
    std::vector<std::string> replies;  // COPYDATA_SIM_REPLY texts to the host
    std::vector<SimMessageBox> boxes;
    std::vector<WindowId> liveWindows{kRenderWindow, kHostWindow};
    // Called after each reply is recorded: a host that answers at once.
    std::function<void(const std::string&)> onReply;
    SimWindowContext* renderWindow = nullptr;

    void send_copy_data(WindowId target, std::uint32_t code, std::string_view text) override {
        if (code == COPYDATA_SIM_REPLY && target == kHostWindow) {
            replies.emplace_back(text);
            if (onReply) onReply(replies.back());
            return;
        }
        if (target == kRenderWindow && renderWindow) deliver(code, text);
    }
    void post_message(WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    std::intptr_t send_message(WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    int show_message_box(const SimMessageBox& box) override {
        boxes.push_back(box);
        return 1;
    }
    bool window_exists(WindowId window) const override {
        for (WindowId w : liveWindows) {
            if (w == window) return true;
        }
        return false;
    }

    // What the render window's procedure does with WM_COPYDATA.
    void deliver(std::uint32_t code, std::string_view bytes) {
        SetCurrentContext(renderWindow);
        SimHandleCopyData(*renderWindow, SimCopyData{code, static_cast<std::int32_t>(bytes.size()), bytes.data()});
    }
};

struct RecordedObject {
    RwClump clump;
    koObjectData data;
};

class ListedScene : public SceneObjects {
public:
    std::vector<RecordedObject> objects;

    void add(RwClump clump, int intId, int extId, const char* name, const char* type = "BOX") {
        RecordedObject o{clump, {}};
        o.data.intId = intId;
        o.data.extId = extId;
        std::strncpy(o.data.name, name, sizeof o.data.name - 1);
        std::strncpy(o.data.type, type, sizeof o.data.type - 1);
        objects.push_back(o);
    }
    void for_each(RwScene, const std::function<void(RwClump, koObjectData*)>& visit) override {
        for (RecordedObject& o : objects) visit(o.clump, &o.data);
    }
};

class CountingViews : public SceneViews {
public:
    int renders = 0;
    void render_all(SimWindowContext&) override { ++renders; }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reset_engine_state();
        context.mainView.window = kRenderWindow;
        context.hostWindow = kHostWindow;
        context.scene = 1;
        context.active = 1;
        host.renderWindow = &context;
        EngineState& state = engine();
        state.host = &host;
        state.sceneObjects = &scene;
        state.views = &views;
        state.mode = kModeCellSimulation;
        state.mostRecent = &context;
        SetCurrentContext(&context);
    }
    void TearDown() override { reset_engine_state(); }

    // The host sends a command line to the render window.
    void send(std::string_view text) { host.deliver(COPYDATA_SIM_COMMAND, text); }
    void send_serial(std::string_view bytes) { host.deliver(COPYDATA_SERIAL_BYTES, bytes); }

    platform::ManualClock clock{1'000'000};
    platform::ScopedClock installClock{clock};
    SimWindowContext context;
    RecordingHost host;
    ListedScene scene;
    CountingViews views;
};

}  // namespace ko3d::test
