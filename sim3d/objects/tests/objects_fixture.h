// A render window's context over a scene library scene on "NullDevice",
// reading the generated resource folder, with a host that records what it is
// told and answers questions as the test says, and a picker that hits what
// the test puts under the mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/engine/tests/engine_fixture.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/objects/scene_objects_api.h"
#include "sim3d/objects/scene_picking.h"

namespace ko3d::test {

struct Notice {
    std::uint32_t message;
    std::string name;  // the name wParam points at, for deletions
    std::intptr_t id;
};

class ObjectsHost : public RecordingHost {
public:
    std::vector<Notice> notices;
    int answer = kSimAnswerYes;

    // Drops wParam and records an empty name, so a test can check a posted notice by message and
    // id but not by name.
    void post_message(WindowId target, std::uint32_t message, std::uintptr_t, std::intptr_t lParam) override {
        if (target == kHostWindow) notices.push_back({message, "", lParam});
    }
    std::intptr_t send_message(WindowId target, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) override {
        // Reads wParam as a C string and copies it at once, so the notice stays valid after the
        // sender's buffer is gone. A message sent to the host window must therefore carry a
        // non-null, terminated string.
        if (target == kHostWindow) notices.push_back({message, reinterpret_cast<const char*>(wParam), lParam});
        return 0;
    }
    int show_message_box(const SimMessageBox& box) override {
        boxes.push_back(box);
        // Set answer before the action under test to play a refusal. Boxes of other styles return
        // 1 whatever answer holds.
        return box.style == SimBoxStyle::yesNoWarning ? answer : 1;
    }
};

class TestPicker : public ScenePicker {
public:
    SceneHit hit;  // clump 0: nothing under the mouse
    RwClump above = 0;
    int armed = 0;

    // Ignores the view and the coordinates. The hit is copied out even on a miss, so callers
    // should go by the return value.
    bool pick(SimWindowContext&, CameraView&, int, int, SceneHit& out) override {
        out = hit;
        return hit.clump != 0;
    }
    RwClump find_above(SimWindowContext&, RwClump) override { return above; }
    void arm_creation_click(SimWindowContext&) override { ++armed; }
};

class ObjectsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Scenes and clumps need an open library. If opening fails, the ASSERT leaves SetUp and
        // GoogleTest skips the test body.
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        ResetObjectTypeTable();
        ResetKinematicsTable();
        EngineState& state = engine();
        // The engine keeps plain pointers to members of this fixture, so they are valid only as
        // long as the current test object lives.
        state.host = &objectsHost;
        state.sceneObjects = &rwlObjects;
        state.mostRecent = &context;
        state.resourceFolder = KO3D_RESOURCE_DIR;
        RwSetShapePath(KO3D_RESOURCE_DIR, 1);
        context.scene = RwCreateScene();
        objectsHost.renderWindow = &context;
        SetScenePicker(&picker);
    }
    void TearDown() override {
        // Handles are collected first and destroyed afterwards, because destroying a clump during
        // the walk would change the list being walked. The lambda captures nothing, so that it can
        // be passed as a plain function pointer, and the vector travels through the data argument.
        std::vector<RwClump> clumps;
        RwForAllClumpsInScene(
            context.scene,
            [](RwClump c, void* data) {
                static_cast<std::vector<RwClump>*>(data)->push_back(c);
                return 1;
            },
            &clumps);
        for (RwClump c : clumps) DestroySceneObject(c);
        SetScenePicker(nullptr);
        // Drops the lambdas a test installed, since they may refer to locals that no longer exist.
        object_hooks() = {};
        // Comes after the clumps are destroyed, because their handles mean nothing once the
        // library is closed.
        RwClose();
        ResetObjectTypeTable();
        ResetKinematicsTable();
        EngineFixture::TearDown();
    }

    static koObjectData record(const char* type, int intId, const char* name = nullptr) {
        koObjectData r;
        // Copies at most one byte less than the field holds and leaves the last byte alone. Text
        // that fills the field is terminated only if koObjectData starts out zeroed.
        std::strncpy(r.type, type, sizeof r.type - 1);
        // Without a name, type and id are joined, so record("SENSOR", 1) is called "SENSOR1". The
        // temporary string lives until the end of the full expression, which keeps c_str() valid
        // during the copy.
        std::strncpy(r.name, name ? name : (std::string(type) + std::to_string(intId)).c_str(), sizeof r.name - 1);
        r.intId = intId;
        r.scale[0] = r.scale[1] = r.scale[2] = 0.1f;
        r.capacity = 8;
        r.digitalInput = 1;
        return r;
    }
    // Creates the object at a location in the engine's current mode.
    RwClump create(const koObjectData& r, float x = 0, float y = 0, float z = 0) {
        // Returns 0 when creation is refused. Otherwise the clump is looked up by id, so a test
        // should give each object in the scene its own intId, or it may get back an earlier one.
        if (!SimCreateAtLocation(r, x, y, z, 0)) return 0;
        return FindObjectByIntID(context, r.intId);
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const SimMessageBox& b : objectsHost.boxes) texts.push_back(b.text);
        return texts;
    }

    ObjectsHost objectsHost;
    RwlSceneObjects rwlObjects;
    TestPicker picker;
};

// The world position of a clump's own vertex n (from 1).
inline RwV3d world_vertex(RwClump clump, int n) {
    RwV3d local, world;
    RwGetClumpVertex(clump, n, &local);
    // The caller owns this matrix, so it is destroyed before returning; tests call this function
    // once per vertex.
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    RwTransformPoint(&local, m, &world);
    RwDestroyMatrix(m);
    return world;
}

}  // namespace ko3d::test
