/*
 * Finds tagged parts of a machine and sets their joint transforms and surface shading. Each pose
 * is built in the shared scratch matrix and handed to the part's joint at once, before another
 * helper can overwrite it. The pose and shade helpers ignore a zero part, so a failed tag lookup
 * can be passed straight on.
 */
#include "sim3d/cell/machine_parts.h"

#include "sim3d/machines/machine_models.h"

namespace ko3d {
namespace {

struct Surface {
    float a, d, s;
    bool shadeOnly;
};

// Reads the current coefficients first, so that with shadeOnly the second and third are written
// back unchanged.
int set_surface(RwPolygon polygon, void* data) {
    const auto* surface = static_cast<const Surface*>(data);
    RwReal a = 0, d = 0, s = 0;
    RwGetPolygonSurface(polygon, &a, &d, &s);
    if (surface->shadeOnly)
        RwSetPolygonSurface(polygon, surface->a, d, s);
    else
        RwSetPolygonSurface(polygon, surface->a, surface->d, surface->s);
    return 1;
}

}  // namespace

koObjectData* MachineRecord(RwClump machine) {
    return machine ? static_cast<koObjectData*>(RwGetClumpData(machine)) : nullptr;
}

RwClump TaggedPart(RwClump machine, int tag) { return machine ? RwFindTaggedClump(machine, tag) : 0; }

// The clump itself counts if it has a record; 0 comes back when the climb passes the root without
// finding one.
RwClump ObjectOfClump(RwClump clump) {
    while (clump && !RwGetClumpData(clump)) clump = RwGetClumpParent(clump);
    return clump;
}

bool RobotDriven() { return machine_flags().RobotDrivenMachine == 1; }

void PosePartAt(RwClump part, float x, float y, float z) {
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void PosePartTurned(RwClump part, RwV3d axis, float degrees, RwV3d thenShift) {
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, axis.x, axis.y, axis.z, degrees, rwREPLACE);
    // Postconcat puts the shift after the turn, so it runs along the unturned axes.
    RwTranslateMatrix(m, thenShift.x, thenShift.y, thenShift.z, rwPOSTCONCAT);
    RwTransformClumpJoint(part, m, rwREPLACE);
}

void MovePartBefore(RwClump part, float x, float y, float z) {
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    // Preconcat makes the shift follow the part's own turned axes; two calls of 0.01 add up to
    // 0.02.
    RwTransformClumpJoint(part, m, rwPRECONCAT);
}

void SetPartShade(RwClump part, float ambient) {
    if (!part) return;
    Surface surface{ambient, 0, 0, true};
    RwForAllPolygonsInClump(part, set_surface, &surface);
}

void SetPartSurface(RwClump part, float ambient, float diffuse, float specular) {
    if (!part) return;
    Surface surface{ambient, diffuse, specular, false};
    RwForAllPolygonsInClump(part, set_surface, &surface);
}

}  // namespace ko3d
