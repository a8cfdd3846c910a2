// A production-line window (mode 3) with the conveyors and the line
// installed, and line files written from rows of robots.
#pragma once

#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/line/cim_file.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/line/line_services.h"
#include "sim3d/line/line_state.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {

class LineFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine().mode = kModeCimSimulation;
        clock.set_auto_advance(false);
        InstallConveyorServices();
        InstallLineServices();
    }
    void TearDown() override {
        ClearConveyorSlots(context);
        ForgetLineState(context);
        SceneFixture::TearDown();
        scene_hooks() = {};
        cim_node_actions() = {};
    }
    // "[Objects]" rows of robots of the type at x = 0.5 n.
    static std::string robot_rows(const char* type, int count, int firstId = 1) {
        std::string rows = "[Objects]\nCount=" + std::to_string(count) + "\n";
        for (int n = 0; n < count; ++n) {
            const int id = firstId + n;
            rows += "OB" + std::to_string(n + 1) + "=R" + std::to_string(id) + "," + type + "," + std::to_string(id) +
                    ",0," + std::to_string(0.5 * n) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
        }
        return rows;
    }
    int load(const std::string& name, const std::string& text) {
        path = write_file(name, text);
        SetCurrentContext(&context);
        return SimLoad3DFile(path);  // the way a host loads it, through the mode-3 loader
    }
    CimRobotEntry& entry(int i) { return line_state(context).robots.entries[static_cast<std::size_t>(i)]; }
    std::string path;
};

}  // namespace ko3d::test
