// A cell window with the cell's input/output services installed over the
// robots' ones, views that record the beeps and tones they are asked for,
// and helpers that build tagged machines and coloured parts by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim3d/cell/cell_services.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {

class ToneViews : public SceneViews {
public:
    void render_all(SimWindowContext&) override {}
    void beep() override { ++beeps; }
    void tone(int frequency, int ms) override { tones.emplace_back(frequency, ms); }
    int beeps = 0;
    std::vector<std::pair<int, int>> tones;
};

class CellFixture : public RobotsFixture {
protected:
    void SetUp() override {
        RobotsFixture::SetUp();
        InstallCellServices();
        engine().views = &views;
    }
    void TearDown() override {
        engine().views = nullptr;
        RobotsFixture::TearDown();
    }

    // A machine of a type: a root with the given tagged parts (small blocks
    // at the origin unless placed), recorded and in the scene.
    RwClump machine(const char* type, int intId, std::initializer_list<int> tags, const char* name = nullptr) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump root = RwClumpEnd();
        for (int tag : tags) part(root, tag, {}, {0.001f, 0.001f, 0.001f});
        koObjectData r = record(type, intId, name);
        r.capacity = 0;
        r.digitalInput = 0;
        AttachObjectRecord(root, r);
        RwAddClumpToScene(context.scene, root);
        return root;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const std::string& r : objectsHost.replies) {
            if (r.rfind("LINEMSG ", 0) == 0) out.push_back(r.substr(8));
        }
        return out;
    }
    static float shade(RwClump part) {
        RwReal a = 0, d = 0, s = 0;
        RwGetPolygonSurface(RwGetClumpPolygon(part, 0), &a, &d, &s);
        return a;
    }
    static RwV3d translation(RwClump part) {
        return {joint_element(part, 3, 0), joint_element(part, 3, 1), joint_element(part, 3, 2)};
    }

    ToneViews views;
};

}  // namespace ko3d::test
