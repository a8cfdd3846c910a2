// Robots, storage systems and stations from their models: the model variant
// of the window's mode, the base or slide they stand on, the gripper shown,
// the flange, the placement and the rest pose of the production line.
#include <cmath>
#include <cstring>
#include <string>

#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/table_builders.h"

namespace ko3d {
namespace {

// Zeroing the whole array and copying at most N - 1 characters leaves a terminating zero whatever
// the length; a longer name is cut.
template <std::size_t N>
void set_text(char (&to)[N], const char* from) {
    std::memset(to, 0, N);
    std::strncpy(to, from, N - 1);
}

// Rewrites the row's model to the variant of the mode, once per type and
// process: only while the row still names the model it started with.
void take_model_variant(ObjectTypeEntry& row, int mode) {
    // Compares the name the row holds now. A KO9 or KO4 row whose variant file is absent keeps its
    // name, so a later build looks for the file again, while a rewritten name matches no branch.
    const std::string model = row.modelFile;
    const bool line = IsProductionLineMode(mode), cell = IsCellMode(mode);
    KinematicsEntry* ko9 = FindKinematicsRow("KO9");
    KinematicsEntry* ko4 = FindKinematicsRow("KO4");
    if (model == "KOXY.RWX" && (line || cell)) {
        // The line variant wins over the cell ones. In a cell KOXYCELLN.RWX is preferred, and
        // KOXYCELL.RWX is taken without a check when that one is absent.
        set_text(row.modelFile, line                                  ? "KOXYCIM.RWX"
                                : ResourceFileExists("KOXYCELLN.RWX") ? "KOXYCELLN.RWX"
                                                                      : "KOXYCELL.RWX");
    } else if (model == "KOX.RWX" && (line || cell)) {
        set_text(row.modelFile, line ? "KOXCIM.RWX" : "KOXCELL.RWX");
    } else if (model == "KO9.RWX") {
        // The measures belong to the line model, so they change only together with the file name.
        // The KO9's cell model keeps the table's values.
        if (line && ResourceFileExists("KO9CIM.RWX")) {
            set_text(row.modelFile, "KO9CIM.RWX");
            ko9->ShoulderHeight = 388000;
            ko9->ToolLength = 211000;
            ko9->ToolHeightOffset = 0.091f;
        } else if (cell && ResourceFileExists("KO9CELL.RWX")) {
            set_text(row.modelFile, "KO9CELL.RWX");
        }
    } else if (model == "KO4.RWX") {
        if (line && ResourceFileExists("KO4CIM.RWX")) {
            set_text(row.modelFile, "KO4CIM.RWX");
            ko4->ShoulderOffset = 32000;
            ko4->BaseHeightOffset = 0.005f;
            ko4->ToolHeightOffset = 0.08f;
            ko4->ToolLength = 135000;
        } else if (cell && ResourceFileExists("KO4CELL.RWX")) {
            set_text(row.modelFile, "KO4CELL.RWX");
            ko4->BaseHeightOffset = 0.005f;
        }
    }
}

// The base a robot without the slide model stands on: a white block under a
// slide, or only an origin.
RwClump simple_base(const koObjectData& record) {
    RwClumpBegin();
    // The block reaches 0.15 beyond both ends of the travel: a slideLength of 1 gives a block 1.3
    // long centred at z -0.5, from -1.15 to 0.15, with its top at scale[1].
    if (record.slideLength > 0.01f) {
        const float s = record.scale[1];
        RwVertex(0, s, 0);
        RwSetSurface(0.1f, 0.2f, 0.2f);
        RwSetColor(1, 1, 1);
        RwTranslateCTM(0, s / 2, -record.slideLength / 2);
        RwBlock(0.12f, s, record.slideLength + 0.3f);
    } else {
        RwVertex(0, 0, 0);
    }
    return RwClumpEnd();
}

RwClump empty_clump() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    return RwClumpEnd();
}

void set_joint(RwClump part, const RwMatrix m) { RwTransformClumpJoint(part, m, rwREPLACE); }

// The linear slide from LSB.RWX under a robot; false after its message.
bool build_robot_slide(SimWindowContext& context, RwClump base, RwClump model, const KinematicsEntry& kin,
                       const ObjectTypeEntry& row, float h) {
    const koObjectData& record = context.pendingObject;
    const RwClump slide = ReadModelQuiet("LSB.RWX");
    const RwClump carriage = slide ? RwFindTaggedClump(slide, 51) : 0;
    // The carriage is looked up at once because the slide is useless without it; a slide that was
    // read but lacks it must be destroyed here, as nothing owns it yet.
    if (!carriage) {
        if (slide) RwDestroyClump(slide);
        ShowSimMessage(3, "CREATOBJ Error: Fail to create LSB !");
        return false;
    }
    const RwMatrix m = WorkMatrix(context);
    // The carriage leaves the slide's tree and hangs below the robot's base part, so it moves with
    // the robot while the rail stays. Its offset takes back the base height and the 0.095 of the
    // slide.
    if (const RwClump basePart = RwFindTaggedClump(model, kin.PartTag[0])) {
        RwAddChildToClump(basePart, carriage);
        RwTranslateMatrix(m, 0, -kin.BaseHeightOffset - 0.095f, 0, rwREPLACE);
        RwRotateMatrix(m, 0, 1, 0, 90, rwPRECONCAT);
        set_joint(carriage, m);
    } else {
        RwDestroyClump(carriage);
    }
    const RwClump rail = RwFindTaggedClump(slide, 52), end1 = RwFindTaggedClump(slide, 53),
                  end2 = RwFindTaggedClump(slide, 54);
    if (!rail || !end1 || !end2) {
        // Only the slide is freed here. The carriage already hangs in the model, which the caller
        // destroys together with the base when this returns false.
        RwDestroyClump(slide);
        ShowSimMessage(5, "Cannot read script %s", {row.modelFile});
        return false;
    }
    // With a slideLength of 1, l is 1.32 and the end pieces sit at x -0.66 and 0.66. The slide's
    // quarter turn and its shift of -0.5 then bring them to z 0.16 and -1.16 in the base.
    const float l = record.slideLength + 0.3f + 0.02f;
    RwTranslateMatrix(m, 0, h - 0.095f, 0, rwREPLACE);
    // The scale is put before the translation, so it stretches the rail along its own x and leaves
    // the height as set.
    RwScaleMatrix(m, l, 1, 1, rwPRECONCAT);
    set_joint(rail, m);
    SetJointTranslation(end1, -l / 2, h - 0.095f, 0);
    SetJointTranslation(end2, l / 2, h - 0.095f, 0);
    RwTranslateMatrix(m, 0, 0, -record.slideLength / 2, rwREPLACE);
    RwRotateMatrix(m, 0, 1, 0, 90, rwPRECONCAT);
    set_joint(slide, m);
    // From here the base owns the slide, and destroying the base frees both.
    RwAddChildToClump(base, slide);
    BuildSlideTable(context, slide, h);
    return true;
}

// The record's capacity comes first, with 0 meaning not given; then the scene file's entry is
// asked. 633 stands in when there is no scene file or no such entry.
int gripper_number(const SimWindowContext& context) {
    if (context.pendingObject.capacity != 0) return context.pendingObject.capacity;
    if (context.sceneFile.empty()) return 633;
    return static_cast<int>(platform::get_private_profile_int("ROBOT1_Gripper", "GripperCatNum", 633,
                                                              platform::resolve_windows_path(context.sceneFile)));
}

RwClump block_gripper(int g, const KinematicsEntry& kin) {
    struct Size {
        float bx, by, bz, bcx, fx, fy, fz, fcx, fcz;
    };
    // One set of measures for 613 and one for the other number the caller sends here, 614: body
    // size, body centre, finger size, finger centre.
    const Size s = g == 613 ? Size{0.088f, 0.052f, 0.102f, -0.0365f, 0.044f, 0.03f, 0.012f, -0.1025f, 0.0065f}
                            : Size{0.055f, 0.026f, 0.19f, -0.02f, 0.042f, 0.015f, 0.008f, -0.0685f, 0.0045f};
    RwClumpBegin();
    // The body and fingers take the tags the kinematics row gives for parts 6, 7 and 8, so a
    // search by tag finds them as in the model's own gripper.
    RwSetTag(kin.PartTag[6]);
    RwSetSurface(0.15f, 0.2f, 0.4f);
    RwSetColor(1, 1, 1);
    RwVertex(0, 0, 0);
    RwTranslateCTM(s.bcx, 0, 0);
    RwBlock(s.bx, s.by, s.bz);
    // Drops the body's offset, so that the finger centres are measured from the gripper's origin.
    RwIdentityCTM();
    for (int finger = 0; finger < 2; ++finger) {
        RwClumpBegin();
        RwSetTag(kin.PartTag[7 + finger]);
        // The fingers mirror each other in z. For 613 the centre is at 0.0065 and half the
        // thickness is 0.006, so the inner faces are at 0.0005 and -0.0005, a gap of 0.001; the
        // 614 measures give the same gap.
        RwTranslateCTM(s.fcx, 0, finger == 0 ? s.fcz : -s.fcz);
        RwBlock(s.fx, s.fy, s.fz);
        RwClumpEnd();
    }
    return RwClumpEnd();
}

// In cell set-up a KO9 shows the gripper the cell will give it.
void replace_display_gripper(SimWindowContext& context, RwClump model, const KinematicsEntry& kin, int g) {
    const RwClump old = RwFindTaggedClump(model, kin.PartTag[6]);
    const RwClump holder = RwFindTaggedClump(model, kin.PartTag[4]);
    if (!old || !holder) return;
    const RwMatrix m = WorkMatrix(context);
    // The old gripper's matrix has to be read before that clump is destroyed, since the new one
    // takes its place from it.
    RwGetClumpMatrix(old, m);
    const bool blocks = g == 613 || g == 614;
    // The pneumatic gripper's origin is moved 0.02 along the holder's x, and its geometry is
    // included at -0.02 in its own frame below. The block grippers are drawn from the old origin
    // and need no shift.
    RwTranslateMatrix(m, blocks ? 0 : 0.02f, 0, 0, rwPOSTCONCAT);
    RwDestroyClump(old);
    RwClump gripper = 0;
    if (blocks) {
        gripper = block_gripper(g, kin);
    } else if (const RwClump pneumatic = ReadModelQuiet("PNEUGRIP.RWX")) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        RwTranslateCTM(-0.02f, 0, 0);
        RwIncludeGeometry(pneumatic);
        gripper = RwClumpEnd();
    }
    if (!gripper) return;
    RwTransformClump(gripper, m, rwREPLACE);
    RwAddChildToClump(holder, gripper);
}

RwClump flange(const KinematicsEntry&) {
    RwClumpBegin();
    RwSetTag(54);
    RwSetSurface(0.19921875f, 0.234375f, 0.6796875f);
    RwSetColor(0.96875f, 0.96875f, 0.96875f);
    RwVertex(0, 0, 0);
    // A plate 0.02 thick and its rim, both from the base's height up.
    RwTranslateCTM(0, 0.095f, 0);
    RwCylinder(0.02f, 0.06f, 0.06f, 6);
    RwDisc(0, 0.087f, 20);
    return RwClumpEnd();
}

// A tag the model lacks is passed over silently, so a pose may name parts that a model variant
// does not have. With rwREPLACE the joint the model came with is dropped; the other modes add the
// turn to it.
void turn_part(RwClump root, int tag, float ax, float ay, float az, float degrees, int combine) {
    const RwClump part = RwFindTaggedClump(root, tag);
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, ax, ay, az, degrees, rwREPLACE);
    RwTransformClumpJoint(part, m, combine);
}

void shift_part(RwClump root, int tag, float x, float y, float z, int combine) {
    const RwClump part = RwFindTaggedClump(root, tag);
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    // The scratch matrix is shared, so it is filled with rwREPLACE before use and nothing may be
    // expected to survive in it between calls.
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    RwTransformClumpJoint(part, m, combine);
}

struct BrightenTest {
    int axis;  // 1 y, 2 z
    // Compared with a component of the polygon's normal, so it is the cosine of the largest tilt
    // from the axis: 0.9 lets through about 26 degrees, 0.999 about 2.6.
    float limit;
};

void brighten_part(RwClump root, int tag, BrightenTest test) {
    const RwClump part = RwFindTaggedClump(root, tag);
    if (!part) return;
    RwForAllPolygonsInClump(
        part,
        [](RwPolygon p, void* data) {
            const BrightenTest& t = *static_cast<const BrightenTest*>(data);
            RwV3d n;
            RwGetPolygonNormal(p, &n);
            const float c = t.axis == 1 ? n.y : n.z;
            // Faces looking either way along the axis count. The 0.2 is added to the present
            // surface value, so a second run over the same model would brighten it again.
            if (c >= t.limit || c <= -t.limit) {
                RwSetPolygonMode(p, 1);
                RwSetPolygonSurfaceValue(p, RwGetPolygonSurfaceValue(p) + 0.2f);
            }
            return 1;
        },
        &test);
}

void rest_pose(RwClump model, std::string_view type, const KinematicsEntry& kin, int mode) {
    const int* t = kin.PartTag;
    // This pose stands apart from the line poses and returns first; in other modes than the line
    // the remaining types keep the joints of their model files.
    if (mode == kModeKelvast && type == "KO9") {
        turn_part(model, t[2], 0, 0, 1, -90, rwPRECONCAT);
        turn_part(model, t[3], 0, 0, 1, 10, rwPRECONCAT);
        turn_part(model, t[4], 0, 0, 1, 70, rwPRECONCAT);
        return;
    }
    if (!IsProductionLineMode(mode)) return;
    // Writes through this reference go into the shared kinematics table and outlast this build.
    // The index is valid because BuildRobotObject stops earlier for a type without a kinematics
    // row.
    KinematicsEntry& row = KinematicsTable()[FindKinematicsIndex(type)];
    if (type == "KO9") {
        turn_part(model, t[2], 0, 0, 1, -90, rwPRECONCAT);
        turn_part(model, t[3], 0, 0, 1, 75, rwPRECONCAT);
        turn_part(model, t[4], 0, 0, 1, 90, rwPRECONCAT);
    } else if (type == "KO4") {
        // The angle whose sine is 3.2 / 4.7, turned from radians to degrees: about 42.9. The two
        // groups of parts below get it with opposite signs, and rwREPLACE makes it their whole
        // joint.
        const float a = std::asin(3.2f / 4.7f) / 0.01745328888888889f;
        for (int tag : {21, 23, 26, 28}) turn_part(model, tag, 0, 1, 0, -a, rwREPLACE);
        for (int tag : {22, 24, 25, 27}) turn_part(model, tag, 0, 1, 0, a, rwREPLACE);
        turn_part(model, t[2], 0, 0, 1, -120, rwPRECONCAT);
        turn_part(model, t[3], 0, 0, 1, 95, rwPRECONCAT);
        turn_part(model, t[4], 0, 0, 1, 88, rwPRECONCAT);
    } else if (type == "MR5") {
        // The three turns add up to zero: 90 - 83.62063 - 6.37937.
        turn_part(model, 3, 0, 0, 1, 90, rwPOSTCONCAT);
        turn_part(model, 4, 0, 0, 1, -83.62063f, rwPOSTCONCAT);
        turn_part(model, 5, 0, 0, 1, -6.37937f, rwPOSTCONCAT);
        // Parts 8 and 9 move in opposite directions along z, 0.064 in all relative to each other.
        shift_part(model, 8, 0, 0, -0.032f, rwPOSTCONCAT);
        shift_part(model, 9, 0, 0, 0.032f, rwPOSTCONCAT);
        row.ForeArm = 271661;
    } else if (type == "BRC" || type == "HP3") {
        shift_part(model, 8, 0, 0, -0.032f, rwPOSTCONCAT);
        shift_part(model, 9, 0, 0, 0.032f, rwPOSTCONCAT);
        row.AxisCode[3] = 3;
        row.ForeArm = 266837;
    } else if (type == "LR200iC") {
        for (int tag : {112, 114}) brighten_part(model, tag, {2, 0.9f});
        row.AxisCode[3] = 3;
    } else if (type == "IRB140") {
        for (int tag : {112, 132, 113, 115}) brighten_part(model, tag, {2, 0.999f});
        brighten_part(model, 122, {1, 0.999f});
        row.AxisCode[3] = 3;
    } else if (type == "PNEUST") {
        // The lift runs along the axis of the turn that follows for part 201, so that turn does
        // not move it sideways.
        shift_part(model, 101, 0, 0.1f, 0, rwPOSTCONCAT);
        shift_part(model, 201, 0, 0.1f, 0, rwPOSTCONCAT);
        turn_part(model, 201, 0, 1, 0, 21, rwPOSTCONCAT);
        turn_part(model, 36, 0, 1, 0, -21, rwPOSTCONCAT);
    }
}

}  // namespace

// Joins model, base, slide, gripper and flange into one tree and returns its root, or 0 on
// failure. The y argument is not used: the height comes from the record and the row's level. Until
// the model hangs below the base they are two separate trees, so a failure in between has to
// destroy both.
RwClump BuildRobotObject(SimWindowContext& context, float x, float, float z, float rotation) {
    ObjectTypeEntry* row = PendingRow(context);
    if (!row) return 0;
    koObjectData& record = context.pendingObject;
    const std::string type = record.type;
    const int mode = CurrentSimMode();
    // Must come before the model is read and the kinematics are used, because it can change both
    // the file name and the measures.
    take_model_variant(*row, mode);
    const RwClump model = ReadModelReported(row->modelFile);
    if (!model) return 0;
    const KinematicsEntry* kinRow = FindKinematicsRow(type);
    if (!kinRow) {
        RwDestroyClump(model);
        return 0;
    }
    const KinematicsEntry& kin = *kinRow;
    // The KO9 and KO4 use the slide model's way in every mode, other types only on a production
    // line; without LSB.RWX all of them stand on the simple base.
    const bool slideModel =
        ResourceFileExists("LSB.RWX") && (IsProductionLineMode(mode) || type == "KO9" || type == "KO4");
    const bool onSlide = record.slideLength > 0.01f;
    // On the line's slide model the height is fixed at 0.095; elsewhere scale[1] of the record
    // gives it.
    const float h = onSlide && slideModel && IsProductionLineMode(mode) ? 0.095f : record.scale[1];
    const RwClump base = slideModel ? empty_clump() : simple_base(record);
    if (!base) {
        RwDestroyClump(model);
        return 0;
    }
    if (slideModel && onSlide && !build_robot_slide(context, base, model, kin, *row, h)) {
        RwDestroyClump(model);
        RwDestroyClump(base);
        return 0;
    }
    const int g = gripper_number(context);
    if (mode == kModeKelvast && type == "KO9") replace_display_gripper(context, model, kin, g);
    // For these gripper numbers the cell simulation switches the model's own gripper off but
    // leaves it in the tree, where its tag can still be found.
    if (mode == kModeCellSimulation && type == "KO9" && (g == 613 || g == 614 || g == 633)) {
        if (const RwClump gripper = RwFindTaggedClump(model, kin.PartTag[6])) RwSetHierarchyState(gripper, rwOFF);
    }
    RwAddChildToClump(base, model);
    const RwClump basePart = RwFindTaggedClump(model, kin.PartTag[0]);
    const RwMatrix m = WorkMatrix(context);
    // On a slide scale[0] is not a size but the robot's turn about the vertical, in degrees. The
    // carriage hangs below this part and follows it.
    if (onSlide && basePart) {
        RwTranslateMatrix(m, 0, h, 0, rwREPLACE);
        RwRotateMatrix(m, 0, 1, 0, record.scale[0], rwPRECONCAT);
        set_joint(basePart, m);
    }
    if ((type == "KO3" || type == "KO5" || type == "KO5P") && basePart) {
        if (const RwClump f = flange(kin)) RwAddChildToClump(basePart, f);
    }
    RwTranslateMatrix(m, x, LeveledHeight(record, row->level), z, rwREPLACE);
    if (type == "PNEUST" || type == "HYDRAST") RwTranslateMatrix(m, 0, 0.06f, 0, rwPRECONCAT);
    // Put before the translation, the rotation turns the robot about its own origin and not about
    // the world's.
    RwRotateMatrix(m, 0, 1, 0, rotation, rwPRECONCAT);
    set_joint(base, m);
    rest_pose(model, type, kin, mode);
    // The first robot built becomes the window's main robot; later ones leave it unchanged while
    // it is set.
    if (!context.mainRobot) context.mainRobot = base;
    return base;
}

}  // namespace ko3d
