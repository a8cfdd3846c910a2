/*
 * Fits a robot with the gripper its cell-file section describes and leaves it at opening 0.
 * SetupGrippers reads the section and, by type, builds a gripper from blocks, loads one from a
 * model file or uses fingers already on the arm. A built or loaded gripper replaces the last link
 * and takes over that link's matrices. The tool point, fingers and grasp vertex then go into the
 * robot entry, and the impact vertices into the cell state's slots. Kind, limit and fingers must
 * be set before the closing SetGripperOpening call, which reads them.
 */
#include "sim3d/robots/gripper_fitting.h"

#include <sstream>

#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

using Probes5 = std::array<RwV3d, 5>;
using Probes8 = std::array<RwV3d, 8>;

// Points in metres, each in the frame of the clump it is added to. The grasp and impact points are
// finger A's; finger B gets them mirrored. Impact points 0-1, 2-3, 4-5 and 6-7 differ only in x,
// so each pair spans a line along the finger and the order must be kept.
struct ModelProbes {
    Probes5 grasp;
    Probes8 impact;
    RwV3d wrist[2];
};

const ModelProbes kKo2Grip{{{{-0.015f, 0.009f, -0.011f},
                             {-0.015f, -0.009f, -0.011f},
                             {-0.005f, 0, -0.011f},
                             {0, 0.009f, -0.011f},
                             {0, -0.009f, -0.011f}}},
                           {{{0.11f, 0.01f, -0.011f},
                             {-0.015f, 0.01f, -0.011f},
                             {0.11f, -0.01f, -0.011f},
                             {-0.015f, -0.01f, -0.011f},
                             {0.115f, 0.01f, 0.008f},
                             {-0.01f, 0.01f, 0.008f},
                             {0.115f, -0.01f, 0.008f},
                             {-0.01f, -0.01f, 0.008f}}},
                           {{0.155f, 0, -0.01f}, {-0.117f, 0, 0}}};
const ModelProbes kKo3Grip{{{{-0.015f, 0.009f, -0.01f},
                             {-0.015f, -0.009f, -0.01f},
                             {-0.005f, 0, -0.01f},
                             {0.005f, 0.009f, -0.01f},
                             {0.005f, -0.009f, -0.01f}}},
                           {{{0.11f, 0.0075f, -0.01f},
                             {-0.015f, 0.0075f, -0.01f},
                             {0.11f, -0.0075f, -0.01f},
                             {-0.015f, -0.0075f, -0.01f},
                             {0.12f, 0.0075f, 0.01f},
                             {-0.005f, 0.0075f, 0.01f},
                             {0.12f, -0.0075f, 0.01f},
                             {-0.005f, -0.0075f, 0.01f}}},
                           {{0.136f, 0, 0}, {-0.083f, 0, 0}}};
const ModelProbes kKo4CellFingers{{{{-0.028f, 0.007f, 0.004f},
                                    {-0.028f, -0.007f, 0.004f},
                                    {-0.018f, 0, 0.004f},
                                    {-0.008f, 0.007f, 0.004f},
                                    {-0.008f, -0.007f, 0.004f}}},
                                  {{{0.08f, 0.007f, 0.004f},
                                    {-0.028f, 0.007f, 0.004f},
                                    {0.08f, -0.007f, 0.004f},
                                    {-0.028f, -0.007f, 0.004f},
                                    {0.08f, 0.007f, -0.017f},
                                    {-0.004f, 0.007f, -0.017f},
                                    {0.08f, -0.007f, -0.017f},
                                    {-0.004f, -0.007f, -0.017f}}},
                                  {{0.1446f, 0, 0}, {-0.098f, 0, 0}}};
constexpr RwV3d kHandPoints[4] = {
    {0.0075f, 0.01f, 0.015f}, {-0.008f, 0.033f, -0.015f}, {0.0075f, 0.01f, -0.015f}, {-0.008f, 0.033f, 0.015f}};

// Values for one model and catalogue number. The tool length is in millionths of a metre, so
// 243500 is 0.2435 m, while x0 is the tool point's x in metres and is used as it stands, not
// worked out from the tool length.
struct Ko9Override {
    const char* model;
    int catalogue;
    float shoulder, tool, x0;
};
constexpr Ko9Override kKo9Overrides[] = {
    {"KO9.RWX", 613, 390000, 243500, -0.224f},     {"KO9.RWX", 614, 420000, 243500, -0.207f},
    {"KO9CELL.RWX", 613, 390000, 244000, -0.229f}, {"KO9CELL.RWX", 614, 390000, 217000, -0.207f},
    {"KO9CELL.RWX", 633, 390000, 217000, -0.207f},
};

// Only z changes sign, because the fingers face each other across z = 0. The order of the points
// stays, so probe i of one finger is the counterpart of probe i of the other.
RwV3d mirrored(RwV3d p) { return {p.x, p.y, -p.z}; }

// A tag that was not found arrives here as a 0 clump and gives vertex 0, which callers store as
// "no vertex".
int add_vertex(RwClump clump, const RwV3d& p) { return clump ? RwAddVertexToClump(clump, p.x, p.y, p.z) : 0; }

// Grasp probes first, then the impact probes into slots base .. base + 7.
int add_finger_probes(SimWindowContext& context, RwClump finger, const Probes5& grasp, const Probes8& impact,
                      int base) {
    // Only the first grasp vertex is kept. The five are added one after another before any impact
    // probe, so the rest are reached by counting on from it.
    int first = 0;
    for (const RwV3d& p : grasp) {
        const int n = add_vertex(finger, p);
        if (!first) first = n;
    }
    auto& slots = cell_state(context).impactSlots;
    for (int i = 0; i < 8; ++i)
        slots[static_cast<std::size_t>(base + i)] = add_vertex(finger, impact[static_cast<std::size_t>(i)]);
    return first;
}

template <std::size_t N>
std::array<RwV3d, N> mirror_all(const std::array<RwV3d, N>& points) {
    std::array<RwV3d, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = mirrored(points[i]);
    return out;
}

// Fills the impact slots in a fixed layout: 0-7 finger A, 8-15 finger B, 16-17 on links[3] and,
// with a hand, 18-21 on links[4]. Only finger A's first grasp vertex is recorded in the entry.
void add_model_probes(SimWindowContext& context, RobotEntry& entry, const ModelProbes& probes, bool hand) {
    entry.graspVertex = add_finger_probes(context, entry.fingers[0], probes.grasp, probes.impact, 0);
    add_finger_probes(context, entry.fingers[1], mirror_all(probes.grasp), mirror_all(probes.impact), 8);
    auto& slots = cell_state(context).impactSlots;
    slots[16] = add_vertex(entry.links[3], probes.wrist[0]);
    slots[17] = add_vertex(entry.links[3], probes.wrist[1]);
    if (!hand) return;
    for (int i = 0; i < 4; ++i) slots[static_cast<std::size_t>(18 + i)] = add_vertex(entry.links[4], kHandPoints[i]);
}

void add_parallel_probes(SimWindowContext& context, RobotEntry& entry, const GripperDims& d, int catalogue) {
    const Probes5 grasp = ParallelGraspProbes(d, catalogue);
    const Probes8 impact = ParallelImpactProbes(d);
    Probes8 impactB = impact;
    // Finger B lies on the other side of z = 0, so a thickness of 0.01 turns finger A's -0.01 into
    // 0.01 while the inner face stays at 0. The grasp probes all have z = 0 and serve both fingers
    // unchanged.
    for (std::size_t i = 0; i < 8; ++i) impactB[i].z = impact[i].z == 0 ? 0 : d.Tf;
    entry.graspVertex = add_finger_probes(context, entry.fingers[0], grasp, impact, 0);
    add_finger_probes(context, entry.fingers[1], grasp, impactB, 8);
}

// A block centred at a point, tagged, as one part.
RwClump block_part(int tag, RwV3d at, RwV3d size) {
    RwClumpBegin();
    RwSetTag(tag);
    RwSetSurface(0.15f, 0.2f, 0.4f);
    RwSetColor(1, 1, 1);
    RwVertex(0, 0, 0);
    RwTranslateCTM(at.x, at.y, at.z);
    RwBlock(size.x, size.y, size.z);
    return RwClumpEnd();
}

RwClump build_parallel_gripper(const GripperDims& d, const KinematicsEntry& row) {
    const RwClump body = block_part(row.PartTag[6], {d.Ob, 0, 0}, {d.Lb, d.Wb, d.Hb});
    // Half the thickness plus 0.5 mm puts each finger's inner face 0.5 mm off the middle, which
    // leaves 1 mm between the fingers at opening 0.
    const float fx = -(d.Lb / 2 + d.Lf / 2), fz = d.Tf / 2 + 0.0005f;
    RwAddChildToClump(body, block_part(row.PartTag[8], {fx, 0, -fz}, {d.Lf, d.Wf, d.Tf}));
    RwAddChildToClump(body, block_part(row.PartTag[7], {fx, 0, fz}, {d.Lf, d.Wf, d.Tf}));
    return body;
}

// Two matrices created by remove_last_link and owned by whoever receives them; hang_gripper
// destroys both after copying them into the gripper.
struct Replaced {
    RwMatrix modelling = 0, joint = 0;
};

// The arm's last link gives way to the new gripper, which takes its place.
Replaced remove_last_link(RobotEntry& entry) {
    Replaced saved{RwCreateMatrix(), RwCreateMatrix()};
    RwClump& last = entry.links[static_cast<std::size_t>(entry.jointCount - 1)];
    if (last) {
        RwGetClumpMatrix(last, saved.modelling);
        RwGetClumpJointMatrix(last, saved.joint);
        RwDestroyClump(last);
        last = 0;
    }
    return saved;
}

// Takes the index jointCount - 2, so the arm needs at least two joints, which SetupGrippers checks
// first. Without a holder link the gripper hangs on the robot's root clump.
void hang_gripper(RobotEntry& entry, RwClump gripper, const Replaced& saved, int kind) {
    RwTransformClump(gripper, saved.modelling, rwREPLACE);
    RwTransformClumpJoint(gripper, saved.joint, rwREPLACE);
    if (kind == 14) {
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 0, 0, 1, 90, rwREPLACE);
        RwTransformClumpJoint(gripper, m, rwPOSTCONCAT);
    }
    const RwClump holder = entry.links[static_cast<std::size_t>(entry.jointCount - 2)];
    RwAddChildToClump(holder ? holder : entry.clump, gripper);
    entry.links[static_cast<std::size_t>(entry.jointCount - 1)] = gripper;
    RwDestroyMatrix(saved.modelling);
    RwDestroyMatrix(saved.joint);
}

// Along z, after the part's own transform (its joint matrix stays).
void shift_own_frame(RwClump finger, float z) {
    if (!finger) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 0, z, rwREPLACE);
    // The shift goes into the modelling matrix because SetGripperOpening replaces the joint matrix
    // on every call and would wipe it out there.
    RwTransformClump(finger, m, rwPOSTCONCAT);
}

void internal_error(std::string_view format, int number) { ShowSimMessage(3, format, {std::to_string(number)}); }

// Type 2: the kinematics row's override, the dimensions and the tool point;
// false (after the box) when the gripper cannot be made.
bool parallel_setup(SimWindowContext& context, RobotEntry& entry, const std::string& section, GripperDims& dims,
                    int& catalogue, float& x0) {
    const std::filesystem::path file = context.sceneFile;
    catalogue = platform::get_private_profile_int(section, "GripperCatNum", 0, file);
    const std::string model = RobotModelFile(entry.clump);
    if (model != "KO9.RWX" && model != "KO9CELL.RWX") {
        ShowSimMessage(3, "Cannot create gropper.");
        return false;
    }
    const Ko9Override* found = nullptr;
    for (const Ko9Override& o : kKo9Overrides) {
        if (model == o.model && catalogue == o.catalogue) found = &o;
    }
    if (!found) {
        internal_error("Cannot find dimetions for gripper type #%d.", catalogue);
        return false;
    }
    const std::string dimText =
        platform::get_private_profile_string(section, "Dim" + std::to_string(catalogue), "0", file);
    // "0" is also the default passed to the read, so a missing key and a key holding just 0 end
    // the same way.
    if (dimText == "0") {
        internal_error("Cannot find dimetions for gripper type #%d.", catalogue);
        return false;
    }
    if (!ParseGripperDims(dimText, dims)) {
        internal_error("Wrong dimetions array for gripper type #%d.", catalogue);
        return false;
    }
    // The row is changed in the kinematics table itself, so whatever uses the same index sees the
    // new lengths. This comes after the last check, so a failed setup leaves the table as it was.
    KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry.kinematicsIndex)];
    row.ShoulderHeight = found->shoulder;
    row.ToolLength = found->tool;
    x0 = found->x0;
    return true;
}

}  // namespace

// Numbers are separated by white space and anything after the seventh is ignored. On failure `out`
// is untouched, since it is assigned only once all seven have been read.
bool ParseGripperDims(const std::string& text, GripperDims& out) {
    std::istringstream in(text);
    float v[7];
    for (float& x : v) {
        if (!(in >> x)) return false;
    }
    out = {v[0] / 1000, v[1] / 1000, v[2] / 1000, v[3] / 1000, v[4] / 1000, v[5] / 1000, v[6] / 10000};
    return true;
}

// Four corners and a middle point around the finger's centre, the corners 1 mm inside its edges.
// With Lb 0.1, Lf 0.06 and Wf 0.02, q is -0.08 and w 0.009, so the probes lie at x -0.0975,
// -0.0875 and -0.0775. Catalogue number 633 moves them all by -0.014.
std::array<RwV3d, 5> ParallelGraspProbes(const GripperDims& d, int catalogueNumber) {
    const float x0f = catalogueNumber == 633 ? -0.014f : 0.0f;
    const float q = x0f - d.Lb / 2 - d.Lf / 2, w = d.Wf / 2 - 0.001f;
    return {
        {{q - 0.0175f, w, 0}, {q - 0.0175f, -w, 0}, {q - 0.0075f, 0, 0}, {q + 0.0025f, w, 0}, {q + 0.0025f, -w, 0}}};
}

// J is the finger's far end and K lies 0.125 m back from it along x: with Lb 0.1 and Lf 0.06, J is
// -0.11 and K 0.015. K and J alternate so that neighbouring points form lines along the finger.
std::array<RwV3d, 8> ParallelImpactProbes(const GripperDims& d) {
    const float K = 0.125f - d.Lb / 2 - d.Lf, J = -d.Lb / 2 - d.Lf, h = d.Wf / 2;
    return {
        {{K, h, 0}, {J, h, 0}, {K, -h, 0}, {J, -h, 0}, {K, h, -d.Tf}, {J, h, -d.Tf}, {K, -h, -d.Tf}, {J, -h, -d.Tf}}};
}

void SetupGrippers(SimWindowContext& context, RobotEntry& entry) {
    const std::string section = NameOf(entry.clump) + "_Gripper";
    const std::filesystem::path file = context.sceneFile;
    const int type = platform::get_private_profile_int(section, "Type", 0, file);
    // A missing Type key reads as 0 and is turned away here too, before anything on the robot has
    // changed.
    if (type < 1 || type > 4) {
        SendLineMessage(&context, platform::format_message("Not a valid gripper type at section %s.", {section}));
        return;
    }
    if (entry.kinematicsIndex < 0 || entry.jointCount < 2) return;
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry.kinematicsIndex)];
    const std::string model = RobotModelFile(entry.clump);
    const bool modelFingers = type == 1 && model == "KO4CELL.RWX";
    // Worked out before parallel_setup, which overwrites both the row's tool length and x0 for
    // type 2.
    float x0 = -row.ToolLength / 1000000.0f;
    GripperDims dims;
    int catalogue = 0;
    if (type == 2 && !parallel_setup(context, entry, section, dims, catalogue, x0)) return;
    RwClump gripper = 0;
    if (type == 2) {
        gripper = catalogue == 633 ? ReadModelQuiet("PNEUGRIP.RWX") : build_parallel_gripper(dims, row);
        if (gripper && catalogue == 633) {
            const RwMatrix m = RwScratchMatrix();
            RwTranslateMatrix(m, dims.Ob, 0, 0, rwREPLACE);
            RwTransformClump(gripper, m, rwPOSTCONCAT);
        }
    } else if (type == 3 || (type == 1 && !modelFingers)) {
        gripper = ReadModelQuiet(type == 3 ? "KO2GRIP.RWX" : "KO3GRIP.RWX");
        // Checked before remove_last_link runs, so a missing model file leaves the arm with its
        // old last link.
        if (!gripper) {
            SendLineMessage(&context, ApplicationString("IDS_CannotFindGripperAtRESOURCEDir"));
            return;
        }
    }
    if (gripper) hang_gripper(entry, gripper, remove_last_link(entry), row.Kind);
    // Read only now, because hang_gripper has put the new gripper in this place. The tool point
    // goes on the link before it and so does not depend on which gripper hangs there.
    const RwClump hand = entry.links[static_cast<std::size_t>(entry.jointCount - 1)];
    const RwClump holder = entry.links[static_cast<std::size_t>(entry.jointCount - 2)];
    if (TypeOf(entry.clump) == "KO14" && type == 4)
        entry.toolPointVertex = add_vertex(holder, {0, -0.34f, 0});
    else
        entry.toolPointVertex = add_vertex(holder, {x0, 0, 0});

    entry.fingers = {};
    entry.grippedObject = 0;
    entry.gripperKind = static_cast<std::int16_t>(type);
    // In millionths of a metre, just under 60 mm for type 3 and just under 70 mm for the others.
    entry.gripperLimit = type == 3 ? 59999 : 69999;
    if (modelFingers) {
        entry.fingers = {RwFindTaggedClump(hand, 1), RwFindTaggedClump(hand, 2), 0, 0};
        add_model_probes(context, entry, kKo4CellFingers, true);
    } else if (type == 1 || type == 3) {
        entry.fingers = {RwFindTaggedClump(hand, 11), RwFindTaggedClump(hand, 13), RwFindTaggedClump(hand, 10),
                         RwFindTaggedClump(hand, 12)};
        add_model_probes(context, entry, type == 3 ? kKo2Grip : kKo3Grip, true);
    } else if (type == 2) {
        // The built gripper carries the row's own part tags, with finger A the block on the
        // negative z side; the loaded model for 633 has fixed tags instead.
        const int a = catalogue == 633 ? 9 : row.PartTag[8], b = catalogue == 633 ? 8 : row.PartTag[7];
        entry.fingers = {RwFindTaggedClump(hand, a), RwFindTaggedClump(hand, b), 0, 0};
        add_parallel_probes(context, entry, dims, catalogue);
    } else {
        const std::string name = TypeOf(entry.clump);
        // Type 4 hangs no new gripper, so the fingers are looked up in the whole robot rather than
        // below the last link.
        auto fingers = [&](int a, int b) {
            entry.fingers = {RwFindTaggedClump(entry.clump, a), RwFindTaggedClump(entry.clump, b), 0, 0};
        };
        if (name == "JV3")
            fingers(3, 12);
        else if (name == "KO14")
            fingers(1, 2);
        else if (name == "HYDRAST")
            fingers(106, 107);
        else
            fingers(8, 9);
        // The JV3's and KO14's fingers stand half the full opening apart in
        // their own frames; the opening moves their joints from there.
        if (name == "JV3" || name == "KO14") {
            // 69999 / 2000000 is about 0.035 m, the same distance SetGripperOpening moves each
            // finger at full opening, in the opposite direction.
            const float m = static_cast<float>(entry.gripperLimit) / 2000000.0f;
            shift_own_frame(entry.fingers[0], m);
            shift_own_frame(entry.fingers[1], -m);
        }
    }
    std::string check = platform::get_private_profile_string(section, "Check", "00100", file);
    // Exactly five characters, one per grasp probe, are needed for the copy and the terminator at
    // index 5. The default marks the third, the middle probe at y = 0.
    if (check.size() != 5) {
        SendLineMessage(&context, ApplicationString("IDS_CheckStrLengthIsSetDefault"));
        check = "00100";
    }
    std::copy(check.begin(), check.end(), entry.graspProbes);
    entry.graspProbes[5] = '\0';
    SetGripperOpening(context, entry, 0);
}

}  // namespace ko3d
