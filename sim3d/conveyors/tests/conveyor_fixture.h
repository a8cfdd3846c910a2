// A scene fixture with the conveyors installed and conveyor definitions
// made from text.
#pragma once

#include "sim3d/conveyors/conveyor_geometry.h"
#include "sim3d/conveyors/conveyor_placing.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/conveyors/conveyor_text.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {

// A rectangle of four right turns (radius 0.3) and straights of 1 and 0.5,
// with two stations.
inline constexpr const char* kLoop =
    "Belt 40 dir=0 width=0.2 radius=0.3 parts=0,4:1,3,4:0.5,2,4:1,1,4:0.5 points=0.5:0:1,1.3:-0.8:2,0:0:0";

class ConveyorFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine().mode = kModeTovrana;
        InstallConveyorServices();
    }
    void TearDown() override {
        ClearConveyorSlots(context);
        SceneFixture::TearDown();
        scene_hooks() = {};
    }
    static ConveyerDefinition definition(const std::string& text) {
        ConveyerDefinition d;
        std::string error;
        EXPECT_TRUE(ParseConveyerText(text, d, error)) << error;
        return d;
    }
    // Defines the conveyor and places it with a click on a table at (x, z).
    RwClump place(const std::string& text, float x, float z) {
        if (!table) table = create(record("TABLE", 900), 0, 0, 0);
        if (!SimCreateCnvOnNextClick(definition(text).record)) return 0;
        picker.hit.clump = table;
        picker.hit.point = RwV3d{x, 0.8f, z};
        if (!PlaceConveyer(context, context.mainView, 10, 10)) return 0;
        return conveyor_state(context).entries[static_cast<std::size_t>(conveyor_state(context).lastSlot)].clump;
    }
    std::vector<std::intptr_t> conveyors_created() const {
        std::vector<std::intptr_t> ids;
        for (const Notice& n : objectsHost.notices) {
            if (n.message == WM_SIM_CONVEYER_CREATED) ids.push_back(n.id);
        }
        return ids;
    }
    RwClump table = 0;
};

}  // namespace ko3d::test
