/*
 * Builds the reach of a robot as one clump of points in the scene and keeps at most one per window
 * context. set_envelope does the work for SimSetEnv and RebuildEnvelope: it finds the object,
 * removes the old envelope, measures the robot's base and calls BuildEnvelope. envelopeClump and
 * envelopeOwner belong together, and the owner is written only after the build, as the removal
 * clears both.
 */
#include "sim3d/overlays/envelope.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

constexpr int kArcPoints = 25;
constexpr float kSlotSweep = 187.2f;

// Angles count from the z axis towards x: 0 degrees gives (x, z + r), 90 degrees gives (x + r, z).
RwV3d at(float x, float y, float z, float r, float degrees) {
    const float t = degrees * kDegToRad;
    return {x + r * std::sin(t), y, z + r * std::cos(t)};
}

// The centre comes first, then 25 points on the outer radius and 25 on the inner, 51 in all.
std::vector<RwV3d> fan(float x, float z, float height, float heading, const KinematicsEntry& row) {
    std::vector<RwV3d> points{{x, height, z}};
    const float s = heading - row.BaseMin, e = heading - row.BaseMax;
    for (float r : {row.EnvelopeOuter, row.EnvelopeInner}) {
        for (int i = 0; i < kArcPoints; ++i) points.push_back(at(x, height, z, r, s + i * (e - s) / kArcPoints));
    }
    return points;
}

std::vector<RwV3d> slot(float x, float z, float slideLength, float heading, const KinematicsEntry& row) {
    std::vector<RwV3d> points;
    // The caller passes the object's angle less 90, so adding 90 gives back the object's own
    // direction. The second centre lies slideLength behind the first along it: at angle 90 and
    // length 0.5, bx is x - 0.5 and bz stays z.
    const float back = (heading + 90) * kDegToRad;
    const float bx = x - slideLength * std::sin(back), bz = z - slideLength * std::cos(back);
    for (float r : {row.EnvelopeOuter, row.EnvelopeInner}) {
        for (int i = 0; i < kArcPoints; ++i) points.push_back(at(x, 0, z, r, heading + i * kSlotSweep / kArcPoints));
        for (int j = kArcPoints; j >= 1; --j) points.push_back(at(bx, 0, bz, r, heading - j * kSlotSweep / kArcPoints));
    }
    return points;
}

}  // namespace

void BuildEnvelope(SimWindowContext& context, float x, float z, float height, float slideLength, float heading,
                   const KinematicsEntry& row) {
    if (context.envelopeClump) return;
    // A slide under 0.01 counts as none. A base range adding up to 360, such as -180 to 180, goes
    // to slot even then.
    const bool fanShape =
        (slideLength < 0.01f || context.creationMode == kModeKelvast || context.creationMode == kModeCellSimulation) &&
        std::fabs(row.BaseMin) + std::fabs(row.BaseMax) != 360.0f;
    const std::vector<RwV3d> points =
        fanShape ? fan(x, z, height, heading, row) : slot(x, z, slideLength, heading, row);
    RwClumpBegin();
    for (const RwV3d& p : points) RwVertex(p.x, p.y, p.z);
    const RwClump envelope = RwClumpEnd();
    if (!envelope) return;
    RwAddClumpToScene(context.scene, envelope);
    context.envelopeClump = envelope;
}

void DestroyEnvelope(SimWindowContext& context) {
    if (context.envelopeClump) RwDestroyClump(context.envelopeClump);
    context.envelopeClump = 0;
    context.envelopeOwner = 0;
}

namespace {

short set_envelope(SimWindowContext* context, int intId, int show) {
    if (!context) return 0;
    // Already shown for this object, so nothing is rebuilt. This is why RebuildEnvelope has to
    // hide before it shows.
    if (context->envelopeClump && context->envelopeOwner == intId && show) return 1;
    const RwClump object = FindObjectByIntID(*context, intId);
    koObjectData* record = ObjectRecord(object);
    if (!object || !record) {
        ShowSimMessage(3, "Cant find Object by Internal ID %d", {std::to_string(intId)});
        return 0;
    }
    DestroyEnvelope(*context);
    if (show) {
        record->envelopeShown = 1;
        const KinematicsEntry* row = FindKinematicsRow(std::string(record->type, strnlen(record->type, 32)));
        const RwClump base = row && row->PartTag[0] ? RwFindTaggedClump(object, row->PartTag[0]) : 0;
        if (!row || !base) return 0;
        RwV3d origin, min, max;
        if (!RwGetClumpOrigin(base, &origin)) {
            ShowSimMessage(4, "Cant find origin for Object %d", {std::to_string(intId)});
            return 0;
        }
        ClumpExtent(base, kExtentBox, &min, &max);
        // The bottom of the base, min.y, sets the height of the fan.
        BuildEnvelope(*context, origin.x, origin.z, min.y, record->slideLength, GetClumpAngleY(object) - 90, *row);
        context->envelopeOwner = intId;
    } else {
        record->envelopeShown = 0;
    }
    scene_views().render_all(*context);
    return 1;
}

}  // namespace

short SimSetEnv(int, int intId, int show) { return set_envelope(CurrentContext(), intId, show); }

// For an object that does not own the envelope this does nothing.
void RebuildEnvelope(SimWindowContext& context, int intId) {
    if (!context.envelopeClump || context.envelopeOwner != intId) return;
    set_envelope(&context, intId, 0);
    set_envelope(&context, intId, 1);
}

short SimGetEnv(int, int intId) {
    SimWindowContext* context = CurrentContext();
    return context && context->envelopeClump && context->envelopeOwner == intId ? 1 : 0;
}

}  // namespace ko3d
