/*
 * Walks the hierarchies below the scene's recorded objects to find a clump by its external id, and
 * reads vertices and origins as world positions for the line's other code.
 */
#include "sim3d/cim/cim_lookup.h"

#include <cstring>
#include <string>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

int visit_line_clump(RwClump clump, void* data) {
    (*static_cast<const std::function<void(RwClump)>*>(data))(clump);
    return 1;
}

}  // namespace

void ForEachLineClump(SimWindowContext& context, const std::function<void(RwClump)>& visit) {
    // The tops are gathered first, so the visitor runs after the walk over the record store has
    // ended.
    std::vector<RwClump> tops;
    scene_objects().for_each(context.scene, [&](RwClump clump, koObjectData*) { tops.push_back(clump); });
    for (RwClump top : tops) RwForAllClumpsInHierarchy(top, visit_line_clump, const_cast<std::function<void(RwClump)>*>(&visit));
}

RwClump FindLineObject(SimWindowContext& context, int extId) {
    if (extId == 0) return 0;
    RwClump found = 0;
    int count = 0;
    ForEachLineClump(context, [&](RwClump clump) {
        const koObjectData* r = ObjectRecord(clump);
        // The comparison covers the whole type field, so a longer type that merely begins with
        // STATION is not skipped.
        if (!r || r->extId != extId || std::strncmp(r->type, "STATION", sizeof r->type) == 0) return;
        found = clump;
        ++count;
    });
    if (count > 1)
        ShowSimMessage(2, "Found more then one object by ExtID %d.\nOnly the last Returned.", {std::to_string(extId)});
    return found;
}

RwV3d WorldVertex(RwClump clump, int n) {
    RwV3d local{}, world{};
    // The vertex is read in the clump's own frame, then carried through its full matrix; the
    // matrix made here must also be destroyed here.
    RwGetClumpVertex(clump, n, &local);
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(clump, ltm);
    RwTransformPoint(&local, ltm, &world);
    RwDestroyMatrix(ltm);
    return world;
}

RwV3d WorldOrigin(RwClump clump) {
    RwV3d origin{};
    RwGetClumpOrigin(clump, &origin);
    return origin;
}

RwV3d Raised(RwV3d point, float dy) {
    point.y += dy;
    return point;
}

}  // namespace ko3d
