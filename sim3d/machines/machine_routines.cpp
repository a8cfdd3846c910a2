/*
 * Holds the table of per-model differences and the steps the motion routines share. The part
 * helpers build their transform in the library's shared scratch matrix and apply it to the clump's
 * joint at once, so nothing may use that matrix in between. AcceptValues closes a command by
 * storing its values as the slot's new reference and clearing the latches.
 */
#include "sim3d/machines/machine_routines.h"

#include "sim3d/engine/command_words.h"
#include "sim3d/machines/digital_channels.h"

namespace ko3d {
namespace {

// A code outside 1..3 gives the zero vector, with which MoveAlongAxis resets the joint to no
// movement.
void axis_vector(int code, float d, float& x, float& y, float& z) {
    x = code == 1 ? d : 0.0f;
    y = code == 2 ? d : 0.0f;
    z = code == 3 ? d : 0.0f;
}

}  // namespace

const std::array<CncRoutine, kCncRoutineCount>& CncRoutineTable() {
    using H = HiddenHead;
    // The row index is the routine number that MoveCncMill receives, so the order must stay in
    // step with its callers.
    static const std::array<CncRoutine, kCncRoutineCount> table = {{
        {"1000VDR", false, true, 28.18f, 235, 28.6f, 286, true, false, 3, -15, 0.016f, H::spindle},
        {"3000VDK", true, false, 0, 0, 0, 0, false, false, 2, 15, 0, H::none},
        {"TARKROUTER", false, false, 0, 0, 0, 0, false, false, 3, -15, 0.014f, H::carriage3AndSpindle},
        {"QXM", false, false, 0, 0, 0, 0, true, false, 3, -15, 0.013f, H::spindle},
        {"QXT", true, false, 0, 0, 0, 0, false, false, 2, 15, 0, H::none},
        {"PELLION", false, true, 0, 180, 5.4f, 254, true, true, 4, -20, 0.015f, H::carriage3},
        {"SVDR", false, true, 32, 235, 28.6f, 286, true, true, 4, -20, 0.015f, H::carriage3},
    }};
    return table;
}

void SetBellows(RwClump part, float lengthMm, int axisCode, float sign) {
    if (!part) return;
    float sx = 0, sy = 0, sz = 0, tx = 0, ty = 0, tz = 0;
    axis_vector(axisCode, lengthMm, sx, sy, sz);
    const RwMatrix m = RwScratchMatrix();
    // The other two axes need a factor of 1, since 0 would flatten the part. A length of 200 with
    // sign -1 stretches 200 times, then shifts by -0.1; shifting after scaling keeps the shift
    // unscaled.
    RwScaleMatrix(m, axisCode == 1 ? sx : 1, axisCode == 2 ? sy : 1, axisCode == 3 ? sz : 1, rwREPLACE);
    axis_vector(axisCode, sign * lengthMm / 2000.0f, tx, ty, tz);
    RwTranslateMatrix(m, tx, ty, tz, rwPOSTCONCAT);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void MoveAlongAxis(RwClump part, int axisCode, float d) {
    if (!part) return;
    float x = 0, y = 0, z = 0;
    axis_vector(axisCode, d, x, y, z);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void TurnAboutAxis(RwClump part, int axisCode, float degrees, int combine) {
    // A zero vector defines no rotation axis, so other codes leave the joint alone.
    if (!part || axisCode < 1 || axisCode > 3) return;
    float x = 0, y = 0, z = 0;
    axis_vector(axisCode, 1, x, y, z);
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, x, y, z, degrees, rwREPLACE);
    RwTransformClumpJoint(part, m, combine);
}

void AcceptValues(SimWindowContext& context, int slot, const CncValues& values, MotionLatches& latches, bool rotaryP3) {
    // The slot must already be valid, as it indexes the store directly. Division truncates toward
    // zero, so 12345 becomes 1234; a rotary 9000, 90 degrees, becomes 90000.
    auto& store = cell_state(context).jointStore[static_cast<std::size_t>(slot)];
    for (int i = 0; i < kJointStoreSize; ++i)
        store[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)] / 10;
    // Widened first: a rotary value beyond 2^31 thousandths wraps rather than overflowing.
    if (rotaryP3) store[3] = static_cast<std::int32_t>(static_cast<std::int64_t>(values[3]) * 10);
    latches.impactReported = latches.viseReported = false;
}

}  // namespace ko3d
