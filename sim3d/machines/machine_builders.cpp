/*
 * Builds the nine CNC machine models of the object catalogue and puts each into its starting pose.
 * A builder loads the generic model with BuildRwxObject, in most cases asks
 * ChooseMachineConfiguration whether a robot drives the machine, and then turns, moves, removes
 * and adds tagged parts through a Steps object. Steps keeps one failure flag, which the first
 * missing required part sets. The builder ends in finish, which looks at that flag, so the caller
 * gets either a complete machine or 0. InstallMachineBuilders has to run before the catalogue's
 * rows lead to these builders.
 */
#include "sim3d/machines/machine_builders.h"

#include <initializer_list>

#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d {
namespace {

// A step on a part that must be there; the build fails without it.
class Steps {
public:
    explicit Steps(RwClump root) : root_(root) {}
    bool ok() const { return ok_; }
    // After the first failure every lookup through here returns 0, so the steps that follow do
    // nothing and a builder need not check each one. The flag is never set back.
    RwClump find(RwClump in, int tag) {
        const RwClump p = ok_ ? RwFindTaggedClump(in, tag) : 0;
        if (!p) ok_ = false;
        return p;
    }
    void rotate(int tag, float degrees, RwV3d thenMove = {}) { rotate_in(root_, tag, degrees, thenMove); }
    // The turn is about x and the shift comes after it, so thenMove is not turned along. rwREPLACE
    // sets the joint anew: a second call for the same tag overrides the first, and a move after a
    // rotate drops the rotation.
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
        // The comma sets the flag and then returns 0. Calls can thus be nested: a 0 from find or
        // from another fit is passed on as a failure.
        if (!ok_ || !on) return ok_ = false, 0;
        const RwClump model = RwReadShape(file);
        if (!model) return ok_ = false, 0;
        if (tag) RwSetClumpTag(model, tag);
        move_clump(model, at);
        RwAddChildToClump(on, model);
        return model;
    }
    void fail() { ok_ = false; }
    void approach(SimWindowContext& context, RwV3d at) {
        if (ok_) context.pendingObject.approachVertex = RwAddVertexToClump(root_, at.x, at.y, at.z);
    }

private:
    RwClump root_;
    bool ok_ = true;
};

// Takes over the root: a failed build destroys it, so the handle must not be used afterwards, and
// the caller gets 0 to pass on.
RwClump finish(RwClump root, const Steps& steps) {
    if (steps.ok()) return root;
    RwDestroyClump(root);
    return 0;
}

void turret_stations(Steps& s) {
    // Tags 101 to 108 in steps of 45 degrees: 101 stands at 180, 105 at 0 and 108 at -135.
    const float angles[8] = {180, 135, 90, 45, 0, -45, -90, -135};
    for (int i = 0; i < 8; ++i) s.rotate(101 + i, angles[i]);
}

void chuck_jaws(Steps& s) {
    // Three shifts of 0.03 at 120 degrees to each other in the yz plane: 0.03 * cos 120 = -0.015
    // and 0.03 * sin 120 = 0.02598.
    s.move(201, {0, 0.03f, 0});
    s.move(202, {0, -0.015f, -0.02598f});
    s.move(203, {0, -0.015f, 0.02598f});
}

// The yellow block that shows a robot where a tool sits.
void tool_marker(Steps& s, RwClump root, int station, int tag) {
    // Looked up before RwClumpBegin, so that returning early leaves no clump open.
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
    // The type comes from the pending object here, where the other builders that ask pass a fixed
    // name.
    const bool robotDriven = ChooseMachineConfiguration(context, pending_type(context), engine().mode);
    Steps s(root);
    const float open[4] = {94, 68, -73.4f, -6};
    // Two sets of four parts get the same angles: 71 and 75 both 94, 74 and 78 both -6.
    for (int i = 0; i < 8; ++i) s.rotate(71 + i, open[i % 4]);
    if (robotDriven) {
        s.rotate(31, -40, {0, 0.345f, -0.12f});
        // Replaces the angles set above, so all eight parts stand at 0 in this configuration.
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
            // The four stations start hidden; 311 to 313 get a spindle with an end mill, 314 gets
            // none. Four end mills now carry tag 101, so a search for a particular one must start
            // from its own station or spindle.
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
        // The markers get the odd tags 111, 113, 115 and 117, which pass the tag test for a tool
        // in MoveCncLathe.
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
        // Without both of these parts MoveCncLathe skips its bellows step.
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

namespace {

// Added parts are built in the modelling mode with these surface values.
void added_part_look(float r, float g, float b) {
    RwSetColor(r, g, b);
    RwSetSurface(0.6f, 0.3f, 0.2f);
}

// The yellow pin that shows a robot where the tool is: 0.04 long, from 0.04
// below its origin up to it.
void tool_pin(Steps& s, RwClump on, int tag) {
    if (!s.ok() || !on) return;
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
    added_part_look(0.8f, 0.8f, 0);
    RwTranslateCTM(0, -0.04f, 0);
    RwCylinder(0.04f, 0.003f, 0.003f, 16);
    // A negative radius makes the disc face downwards, so both ends of the pin are closed towards
    // the outside.
    RwDisc(0, -0.003f, 16);
    RwDisc(0.04f, 0.003f, 16);
    RwAddChildToClump(on, RwClumpEnd());
}

// QXM's see-through guard in place of its part 11.
void qxm_guard(Steps& s, RwClump machine) {
    if (!s.ok()) return;
    RwClumpBegin();
    // The guard takes over the tag of the part it replaces, so that part must be removed first, or
    // a search for 11 could still find it.
    RwSetTag(11);
    RwVertex(0, 0, 0);
    added_part_look(0.8f, 0.8f, 0.9f);
    RwSetOpacity(0.22f);
    RwTranslateCTM(0.22f, 0.2636f, -0.14f);
    RwBlock(0.12f, 0.004f, 0.28f);
    // Back to the origin, or the second shift would add to the first and put the block at x =
    // 0.275 instead of 0.055. The two panels meet at x = 0.16, which is 0.22 - 0.06 and 0.055 +
    // 0.105.
    RwIdentityCTM();
    RwTranslateCTM(0.055f, 0.2636f, -0.019f);
    RwBlock(0.21f, 0.004f, 0.042f);
    RwAddChildToClump(machine, RwClumpEnd());
}

// The tool holder of the 1000VDR and SVDR: 16-sided solids stacked up from
// its origin, carrying a tool pin tagged 111.
void tool_holder(Steps& s, RwClump on, RwV3d at) {
    if (!s.ok() || !on) return;
    struct Solid {
        float base, height, r0, r1;
        // These are bits, so 3 asks for both discs and 0 for none.
        int discs;  // 1 bottom, 2 top
        // With 0 the bottom disc takes r0.
        float bottomDisc;
        bool brown;  // surface 0.6, 0.5, 0.4 and its own colour
        float grey;
    };
    // After the first, each solid starts where the one below ends, as 0.021 + 0.004 = 0.025,
    // except the one at 0.048: it is a wider ring around the solid from 0.043 to 0.063. The stack
    // ends at 0.083.
    static constexpr Solid kStack[] = {
        {0, 0.004f, 0.009f, 0.016f, 1, 0.009f, false, 0}, {0.004f, 0.015f, 0.016f, 0.016f, 2, 0, false, 0},
        {0.019f, 0.002f, 0.01f, 0.01f, 0, 0, false, 0},   {0.021f, 0.004f, 0.017f, 0.023f, 1, 0.017f, false, 0},
        {0.025f, 0.018f, 0.023f, 0.023f, 2, 0, false, 0}, {0.043f, 0.02f, 0.016f, 0.016f, 0, 0, true, 0.6f},
        {0.048f, 0.01f, 0.019f, 0.019f, 3, 0, false, 0},  {0.063f, 0.015f, 0.021f, 0.021f, 3, 0, true, 0.3f},
        {0.078f, 0.005f, 0.032f, 0.032f, 3, 0, false, 0},
    };
    RwClumpBegin();
    RwSetTag(100);
    RwVertex(0, 0, 0);
    for (const Solid& solid : kStack) {
        if (solid.brown) {
            RwSetColor(solid.grey, solid.grey, solid.grey);
            RwSetSurface(0.6f, 0.5f, 0.4f);
        } else {
            added_part_look(0.2f, 0.2f, 0.2f);
        }
        // Each base counts from the holder's origin, so the shift of the solid before must be
        // cleared.
        RwIdentityCTM();
        RwTranslateCTM(0, solid.base, 0);
        RwCylinder(solid.height, solid.r0, solid.r1, 16);
        if (solid.discs & 1) RwDisc(0, -(solid.bottomDisc > 0 ? solid.bottomDisc : solid.r0), 16);
        if (solid.discs & 2) RwDisc(solid.height, solid.r1, 16);
    }
    const RwClump holder = RwClumpEnd();
    Steps::move_clump(holder, at);
    RwAddChildToClump(on, holder);
    // Added once the holder is closed, since tool_pin opens a clump of its own and hangs it on a
    // finished one.
    tool_pin(s, holder, 111);
}

// The robot's pneumatic vise with its jaws open.
void robot_vise(SimWindowContext& context, Steps& s, RwClump on, RwV3d base) {
    if (!s.ok()) return;
    const RwClump vise = on ? AttachVise(context, on, 2, base) : 0;
    // AttachVise does not go through Steps, so its failure has to be passed on by hand.
    if (!vise) {
        s.fail();
        return;
    }
    // The jaw offsets match those of the vise in BuildPellion; change both together.
    s.move_in(vise, 201, {-0.125f, 0, 0});
    s.move_in(vise, 202, {0, 0, 0.08f});
}

// The mills fit the robot's vise in the cell windows whose scene names the robot controller.
bool names_robot(SimWindowContext& context) {
    const int mode = engine().mode;
    // The mode is tested first, so the scene is asked only in these two modes. The builders test
    // this answer apart from robotDriven.
    return (mode == kModeKelvast || mode == kModeCellSimulation) && SceneNamesRobotController(context);
}

}  // namespace

RwClump BuildQxm(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, "QXM", engine().mode);
    Steps s(root);
    if (names_robot(context)) robot_vise(context, s, s.find(root, 2), {-0.26f, 0.125f, -0.024f});
    if (robotDriven) {
        s.remove({11});
        qxm_guard(s, root);
        s.move(3, {0, 0, -0.07f});
        tool_pin(s, s.find(root, 111), 112);
    }
    return finish(root, s);
}

RwClump BuildTarkRouter(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    Steps s(root);
    if (ChooseMachineConfiguration(context, "TARKROUTER", engine().mode)) {
        if (const RwClump part = s.find(root, 18)) {
            // A half turn about y, set up here because the rotate of Steps turns about x alone.
            const RwMatrix m = RwScratchMatrix();
            RwRotateMatrix(m, 0, 1, 0, -180, rwREPLACE);
            RwTransformClumpJoint(part, m, rwREPLACE);
        }
        tool_pin(s, s.find(root, 111), 112);
        s.approach(context, {-0.6f, 0.4f, 0});
    }
    return finish(root, s);
}

RwClump Build1000Vdr(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, "1000VDR", engine().mode);
    Steps s(root);
    for (int tag : {71, 81, 91}) {
        // Hidden but kept, so a later search by tag still finds them; a missing one fails the
        // build.
        if (const RwClump part = s.find(root, tag)) RwSetClumpState(part, rwOFF);
    }
    if (names_robot(context)) robot_vise(context, s, s.find(root, 12), {-0.079375f, 0.2245f, 0.219f});
    if (robotDriven) {
        s.remove({61, 62, 63, 64, 18});
        tool_holder(s, s.find(root, 7), {0, 0.438f, 0.1155f});
        s.move(13, {0, 0, -0.112f});
        s.move(14, {-0.28f, 0, 0});
    } else {
        s.remove({180});
    }
    return finish(root, s);
}

RwClump BuildSvdr(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    const bool robotDriven = ChooseMachineConfiguration(context, "SVDR", engine().mode);
    Steps s(root);
    if (names_robot(context)) robot_vise(context, s, s.find(root, 2), {-0.24f, 0.022f, 0});
    if (robotDriven) {
        s.remove({61, 62, 63, 64});
        tool_holder(s, s.find(root, 4), {0, -0.155f, 0.187f});
        s.move(3, {0, 0, -0.09f});
        s.move(2, {-0.28f, 0, 0});
    }
    return finish(root, s);
}

RwClump BuildPcMill(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    Steps s(root);
    if (const RwClump part = s.find(root, 17)) RwSetClumpState(part, rwOFF);
    s.approach(context, {-0.362f, 1.1f, 0.5f});
    return finish(root, s);
}

RwClump BuildPcTurn(SimWindowContext& context, float x, float y, float z, float rotation) {
    const RwClump root = BuildRwxObject(context, x, y, z, rotation);
    if (!root) return 0;
    Steps s(root);
    if (const RwClump part = s.find(root, 53)) RwSetClumpState(part, rwOFF);
    s.rotate(29, -17.3f);
    s.move(30, {0.08f, 0, 0});
    // Three shifts of 0.03 at 120 degrees again, as the root of 0.02598^2 + 0.015^2 is 0.03, but
    // with other tags and directions than in chuck_jaws.
    s.move(21, {0, -0.02598f, 0.015f});
    s.move(20, {0, 0.02598f, 0.015f});
    s.move(22, {0, 0, -0.03f});
    s.approach(context, {-0.341f, 1.15f, 0.55f});
    return finish(root, s);
}

void InstallMachineBuilders() {
    struct Row {
        const char* type;
        ObjectBuilder builder;
    };
    for (const Row row : {Row{"PELLION", BuildPellion}, Row{"QXT", BuildQxt}, Row{"3000VDK", Build3000Vdk},
                          Row{"QXM", BuildQxm}, Row{"1000VDR", Build1000Vdr}, Row{"SVDR", BuildSvdr},
                          Row{"TARKROUTER", BuildTarkRouter}, Row{"PCMILL", BuildPcMill}, Row{"PCTURN", BuildPcTurn}}) {
        // A type whose row comes back null is passed over. A second run only writes the same
        // pointers again.
        if (ObjectTypeEntry* entry = ObjectTypeRow(FindObjectType(row.type))) entry->builder = row.builder;
    }
}

}  // namespace ko3d
