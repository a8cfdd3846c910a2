#include "sim3d/machines/machine_builders.h"

#include <initializer_list>

#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d {
namespace {

// A step on a part that must be there; the build fails without it.
class Steps {
public:
    explicit Steps(RwClump root) : root_(root) {}
    bool ok() const { return ok_; }
    RwClump find(RwClump in, int tag) {
        const RwClump p = ok_ ? RwFindTaggedClump(in, tag) : 0;
        if (!p) ok_ = false;
        return p;
    }
    void rotate(int tag, float degrees, RwV3d thenMove = {}) { rotate_in(root_, tag, degrees, thenMove); }
    void rotate_in(RwClump in, int tag, float degrees, RwV3d thenMove = {}) {
        if (const RwClump p = find(in, tag)) {
            const RwMatrix m = RwScratchMatrix();
            RwRotateMatrix(m, 1, 0, 0, degrees, rwREPLACE);
            RwTranslateMatrix(m, thenMove.x, thenMove.y, thenMove.z, rwPOSTCONCAT);
            RwTransformClumpJoint(p, m, rwREPLACE);
        }
    }
    void move(int tag, RwV3d by) { move_in(root_, tag, by); }
    void move_in(RwClump in, int tag, RwV3d by) {
        if (const RwClump p = find(in, tag)) move_clump(p, by);
    }
    static void move_clump(RwClump p, RwV3d by) {
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, by.x, by.y, by.z, rwREPLACE);
        RwTransformClumpJoint(p, m, rwREPLACE);
    }
    // Parts named for removal may be missing.
    void remove(std::initializer_list<int> tags) {
        for (int tag : tags) {
            if (const RwClump p = RwFindTaggedClump(root_, tag)) RwDestroyClump(p);
        }
    }
    // A model read from the resource folder, tagged, as a child of a part.
    RwClump fit(RwClump on, const char* file, int tag, RwV3d at) {
        if (!ok_ || !on) return ok_ = false, 0;
        const RwClump model = RwReadShape(file);
        if (!model) return ok_ = false, 0;
        if (tag) RwSetClumpTag(model, tag);
        move_clump(model, at);
        RwAddChildToClump(on, model);
        return model;
    }
    void approach(SimWindowContext& context, RwV3d at) {
        if (ok_) context.pendingObject.approachVertex = RwAddVertexToClump(root_, at.x, at.y, at.z);
    }

private:
    RwClump root_;
    bool ok_ = true;
};

RwClump finish(RwClump root, const Steps& steps) {
    if (steps.ok()) return root;
    RwDestroyClump(root);
    return 0;
}

void turret_stations(Steps& s) {
    const float angles[8] = {180, 135, 90, 45, 0, -45, -90, -135};
    for (int i = 0; i < 8; ++i) s.rotate(101 + i, angles[i]);
}

void chuck_jaws(Steps& s) {
    s.move(201, {0, 0.03f, 0});
    s.move(202, {0, -0.015f, -0.02598f});
    s.move(203, {0, -0.015f, 0.02598f});
}

// The yellow block that shows a robot where a tool sits.
void tool_marker(Steps& s, RwClump root, int station, int tag) {
    const RwClump on = s.find(root, station);
    if (!on) return;
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
    RwSetColor(0.8f, 0.8f, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwTranslateCTM(0, 0.019f, 0);
    RwBlock(0.006f, 0.015f, 0.002f);
    RwAddChildToClump(on, RwClumpEnd());
}

const char* pending_type(SimWindowContext& context) { return context.pendingObject.type; }

}  // namespace

RwClump BuildPellion(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, pending_type(context), engine().mode);
    Steps s(root);
    const float open[4] = {94, 68, -73.4f, -6};
    for (int i = 0; i < 8; ++i) s.rotate(71 + i, open[i % 4]);
    if (robotDriven) {
        s.rotate(31, -40, {0, 0.345f, -0.12f});
        for (int i = 0; i < 8; ++i) s.rotate(71 + i, 0);
        const RwClump spindle = s.fit(s.find(root, 100), "PellionSpindle.rwx", 0, {0, -0.045f, 0});
        s.fit(spindle, "ENDMILL.RWX", 101, {});
        const RwClump table = s.find(root, 2);
        const RwClump vise = s.fit(table, "PneuVise.rwx", 200, {0.05f, 0.01f, 0});
        if (vise) {
            s.move_in(vise, 201, {-0.125f, 0, 0});
            s.move_in(vise, 202, {0, 0, 0.08f});
        }
        const RwClump changer = s.fit(table, "PellionAtc.rwx", 300, {0.15f, 0.01f, 0});
        for (int station = 311; changer && station <= 314; ++station) {
            const RwClump part = s.find(changer, station);
            if (part) RwSetClumpState(part, rwOFF);
            if (part && station <= 313) s.fit(s.fit(part, "PellionSpindle.rwx", 0, {}), "ENDMILL.RWX", 101, {});
        }
        s.remove({61, 62, 63, 64});
    }
    return finish(root, s);
}

RwClump BuildQxt(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, "QXT", engine().mode);
    Steps s(root);
    s.rotate(50, -30);
    turret_stations(s);
    if (robotDriven) {
        chuck_jaws(s);
        s.move(76, {0, 0.12f, 0});
        s.rotate(18, -220, {0, 0.233f, -0.2795f});
        for (int station : {101, 103, 105, 107}) tool_marker(s, root, station, station + 10);
        s.approach(context, {-0.1f, 0.33f, 0.3f});
    }
    return finish(root, s);
}

RwClump Build3000Vdk(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, "3000VDK", engine().mode);
    Steps s(root);
    s.rotate(64, -29.5f);
    turret_stations(s);
    if (robotDriven) {
        chuck_jaws(s);
        s.remove({66, 67});
        s.rotate(60, -8.1f);
        s.move(61, {0, 0.0283f, 0});
        s.rotate(62, -60);
        s.rotate(63, 60);
        s.approach(context, {-0.0625f, 0.35f, 0.25f});
    } else {
        s.rotate(60, -11.4f);
        s.move(61, {0, 0.15f, 0});
        s.remove({111, 121, 113, 123, 115, 125, 117, 127});
    }
    return finish(root, s);
}

RwClump BuildConfiguredMill(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (root) ChooseMachineConfiguration(context, pending_type(context), engine().mode);
    return root;
}

void InstallMachineBuilders() {
    struct Row {
        const char* type;
        ObjectBuilder builder;
    };
    for (const Row row : {Row{"PELLION", BuildPellion}, Row{"QXT", BuildQxt}, Row{"3000VDK", Build3000Vdk},
                          Row{"QXM", BuildConfiguredMill}, Row{"1000VDR", BuildConfiguredMill},
                          Row{"SVDR", BuildConfiguredMill}, Row{"TARKROUTER", BuildConfiguredMill}}) {
        if (ObjectTypeEntry* entry = ObjectTypeRow(FindObjectType(row.type))) entry->builder = row.builder;
    }
}

}  // namespace ko3d
