/*
 * Hands out the process-wide set of hooks, empty until filled, and builds the weld cable between
 * the two end clumps kept in the context. The cable and its length are stored back in the context.
 */
#include "sim3d/objects/object_hooks.h"

#include <cmath>

namespace ko3d {

ObjectHooks& object_hooks() {
    static ObjectHooks hooks;
    return hooks;
}

RwClump BuildWeldCable(SimWindowContext& context) {
    const RwClump gunEnd = context.weldCableEnds[0], machineEnd = context.weldCableEnds[1];
    if (!gunEnd || !machineEnd) return 0;
    RwV3d a, b;
    RwGetClumpOrigin(machineEnd, &a);
    RwGetClumpOrigin(gunEnd, &b);
    const float n = RwClumpDistance(gunEnd, &a);
    context.weldCableLength = n;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwRotateCTM(1, 0, 0, 90);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(1, 0, 0);
    RwSetGeometrySampling(rwSOLID);
    RwSetLightSampling(rwSMOOTH);
    RwCylinder(n, 0.0047f, 0.0047f, 8);
    const RwClump cable = RwClumpEnd();
    context.weldCable = cable;
    if (!cable) return 0;
    RwAddClumpToScene(context.scene, cable);
    RwV3d d;
    RwSubtractVector(&b, &a, &d);
    const RwMatrix m = RwScratchMatrix();
    // The cosine gives the size of the turn about y and the sign of d.x its side. For d = (3, 0,
    // 4), n is 5, the cosine 0.8 and the sign 1. Coinciding ends give n = 0, where 1 avoids a
    // division by zero.
    RwRotateMatrixCos(m, 0, 1, 0, n > 0 ? d.z / n : 1, d.x < 0 ? -1 : 1, rwREPLACE);
    RwTranslateMatrix(m, a.x, a.y, a.z, rwPOSTCONCAT);
    RwTransformClumpJoint(cable, m, rwREPLACE);
    return cable;
}

}  // namespace ko3d
