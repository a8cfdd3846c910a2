/*
 * Converts between tool positions and joint values for arm and SCARA robots and turns the links of
 * a robot's clump. For the inverse way, LoadIkParameters copies one kinematics row into a single
 * shared parameter set, and SolveRobotIk then works from that set, so the right row must be loaded
 * before solving. The forward way, ApplyRobotJoints, reads the row through the robot's entry and
 * doesn't touch the shared set. Targets are in degrees, solved angles in radians, and applied
 * joint values in thousandths of a degree.
 */
#include "sim3d/kinematics/robot_kinematics.h"

#include <cmath>
#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_data.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d {
namespace {

// A code other than 1, 2 or 3 gives the zero vector; turn_link skips the rotation for code 0.
void axis_vector(int code, float& x, float& y, float& z) {
    x = code == 1 ? 1.0f : 0.0f;
    y = code == 2 ? 1.0f : 0.0f;
    z = code == 3 ? 1.0f : 0.0f;
}

// A fresh joint transform: the link turns about its own axis from its pivot.
void turn_link(RwClump link, int axisCode, float degrees) {
    // A robot may lack a link, in which case its value is passed over.
    if (!link) return;
    float x = 0, y = 0, z = 0;
    axis_vector(axisCode, x, y, z);
    const RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    if (axisCode != 0) RwRotateMatrix(m, x, y, z, degrees, rwREPLACE);
    RwTransformClumpJoint(link, m, rwREPLACE);
}

// Values are thousandths of a degree, so 45000 turns a link by 45. The count must not exceed the
// six link slots.
void apply_arm(RobotEntry& entry, const KinematicsEntry& row, const std::int32_t* values, int joints) {
    for (int k = 0; k < joints; ++k)
        turn_link(entry.links[static_cast<std::size_t>(k)], row.AxisCode[k], static_cast<float>(values[k]) / 1000.0f);
}

void apply_scara(RobotEntry& entry, const std::int32_t* values) {
    turn_link(entry.links[0], 2, static_cast<float>(values[0]) / 1000.0f);
    turn_link(entry.links[1], 2, static_cast<float>(values[1]) / 1000.0f);
    if (const RwClump link = entry.links[2]) {
        // The third link both turns and slides. Both go into one matrix because setting the joint
        // replaces its former transform. The slide is divided by a million: 250000 moves it by
        // 0.25.
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 0, 1, 0, static_cast<float>(values[3]) / 1000.0f, rwREPLACE);
        RwTranslateMatrix(m, 0, static_cast<float>(values[2]) / 1000000.0f, 0, rwPOSTCONCAT);
        RwTransformClumpJoint(link, m, rwREPLACE);
    }
}

// Solves base, shoulder, elbow, pitch and roll in that order. On an unreachable target the angles
// are left as they were; the flag is only ever set, so the caller has to clear it beforehand.
void solve_arm(const IkParameters& k, const float target[5], float angles[5], std::uint8_t* unreachable,
               std::uint8_t elbow) {
    const float x = target[0], y = target[1], z = target[2];
    const float p = target[3] * kDegToRad, r0 = target[4] * kDegToRad;
    const float planar = x * x + y * y - k.D * k.D;
    // Inside the lateral-offset circle the base angle is undefined.
    if (planar < 0) {
        *unreachable = 1;
        return;
    }
    const float h = std::sqrt(planar);
    // Takes the lateral offset D out of the direction to the target. With D at 0 this is simply
    // the angle of (x, y).
    const float t1 = AngleOfVector(h * x + k.D * y, h * y - k.D * x);
    // Steps back from the tool tip by the tool length along the pitch, and from the base by the
    // shoulder's offset and height, leaving the wrist as seen from the shoulder.
    const float r = h - k.S - k.P * std::cos(p);
    const float c = z - k.H - k.P * std::sin(p);
    const float alpha = AngleOfVector(r, c);
    const float rho2 = r * r + c * c;
    // Law of cosines for the angle between the upper arm and the line to the wrist. With both arms
    // 1 and the wrist at (1, 1), kk is 0.707 and beta 45 degrees, so elbow 0 gives a shoulder of
    // 90 and an elbow of -90.
    const float kk = (k.L1 * k.L1 + rho2 - k.L2 * k.L2) / (2 * k.L1 * std::sqrt(rho2));
    // Written as a negation so that a NaN, as from a wrist exactly on the shoulder with equal
    // arms, also counts as unreachable.
    if (!(std::fabs(kk) <= 1)) {
        *unreachable = 1;
        return;
    }
    const float beta = std::acos(kk);
    const float t2 = elbow == 0 ? alpha + beta : alpha - beta;
    const float t3 = AngleOfVector(r - k.L1 * std::cos(t2), c - k.L1 * std::sin(t2)) - t2;
    angles[0] = t1;
    angles[1] = t2;
    angles[2] = t3;
    // Shoulder, elbow and this angle add up to the wanted pitch.
    angles[3] = p - t2 - t3;
    angles[4] = r0;
}

// Works in the ground plane with the same triangle as the arm. The third result is the height z
// passed through, not an angle, and the fourth makes the turns add up to the wanted tool angle.
void solve_scara(const IkParameters& k, const float target[5], float angles[5], std::uint8_t* unreachable,
                 std::uint8_t elbow) {
    const float x = target[0], y = target[1], z = target[2];
    const float a = target[3] * kDegToRad;
    const float gamma = AngleOfVector(x, y);
    const float e = x * x + y * y;
    const float f = std::sqrt(e);
    const float kk = (k.L1 * k.L1 - k.L2 * k.L2 + e) / (2 * f * k.L1);
    if (!(std::fabs(kk) <= 1)) {
        *unreachable = 1;
        return;
    }
    float psi = std::acos(kk);
    // The two elbow positions mirror each other about the line from the base to the target.
    if (elbow != 0) psi = -psi;
    angles[0] = gamma + psi;
    angles[1] = AngleOfVector(f * std::cos(psi) - k.L1, -f * std::sin(psi));
    angles[2] = z;
    angles[3] = a - angles[0] - angles[1];
}

}  // namespace

// One set serves the whole process, so loading a row for one robot replaces the values of another.
IkParameters& CurrentIkParameters() {
    static IkParameters parameters;
    return parameters;
}

// An index outside the table leaves the previously loaded row in force.
void LoadIkParameters(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= kKinematicsRowCount) return;
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(rowIndex)];
    IkParameters& k = CurrentIkParameters();
    k.kind = row.Kind;
    k.L1 = row.UpperArm / 1000000.0f;
    k.L2 = row.ForeArm / 1000000.0f;
    k.P = row.ToolLength / 1000000.0f;
    k.S = row.ShoulderOffset / 1000000.0f;
    k.D = row.LateralOffset / 1000000.0f;
    // The sign is turned here, so subtracting H in solve_arm adds the shoulder height.
    k.H = -row.ShoulderHeight / 1000000.0f;
}

// Other kinds return with the angles and the flag untouched, so an unset flag alone doesn't prove
// that a solution was written.
void SolveRobotIk(const float target[5], float angles[5], std::uint8_t* unreachable, std::uint8_t elbow) {
    const IkParameters& k = CurrentIkParameters();
    switch (k.kind) {
    case 2:
    case 7:
    case 9:
    case 10: solve_arm(k, target, angles, unreachable, elbow); return;
    case 14: solve_scara(k, target, angles, unreachable, elbow); return;
    default: return;
    }
}

// Returns 1 when the links were set and 0 for a bad index, a missing record or a kind not handled
// here. The array is changed during the call but holds the caller's values again on return.
int ApplyRobotJoints(RobotEntry& entry, std::int32_t* values) {
    if (entry.kinematicsIndex < 0 || entry.kinematicsIndex >= kKinematicsRowCount) return 0;
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry.kinematicsIndex)];
    switch (row.Kind) {
    case 9: {
        const auto* record = static_cast<const koObjectData*>(RwGetClumpData(entry.clump));
        if (!record) return 0;
        const std::int32_t kept = values[4];
        // The last joint turns the other way on kind 9, except for type KO5P.
        if (std::strcmp(record->type, "KO5P") != 0) values[4] = -kept;
        apply_arm(entry, row, values, 5);
        values[4] = kept;
        return 1;
    }
    case 10: {
        const std::int32_t kept = values[5];
        values[5] = -kept;
        apply_arm(entry, row, values, 6);
        values[5] = kept;
        return 1;
    }
    case 14: apply_scara(entry, values); return 1;
    default: return 0;
    }
}

int RobotAxisCountOfKind(int kind) {
    switch (kind) {
    case 1:
    case 14:
    case 30: return 4;
    case 2:
    case 20: return 2;
    case 9: return 5;
    case 10: return 6;
    case 40:
    case 41: return 3;
    default: return 0;
    }
}

// Goes by the type in the object's record, so the object needs no entry in the robot table. A 0
// covers every failed step as well as a kind without an axis count.
short SimGetRobotNumAxis(int internalId) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const RwClump clump = FindObjectByIntID(*context, internalId);
    if (!clump) return 0;
    const auto* record = static_cast<const koObjectData*>(RwGetClumpData(clump));
    if (!record) return 0;
    const int index = FindKinematicsIndex(record->type);
    if (index < 0) return 0;
    return static_cast<short>(RobotAxisCountOfKind(KinematicsTable()[static_cast<std::size_t>(index)].Kind));
}

}  // namespace ko3d
