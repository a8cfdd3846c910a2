#include "sim3d/objects/object_records.h"

#include <cstring>
#include <new>
#include <vector>

#include "sim3d/engine/engine_state.h"
#include "sim3d/objects/object_hooks.h"

namespace ko3d {

koObjectData* ObjectRecord(RwClump clump) {
    return clump ? static_cast<koObjectData*>(RwGetClumpData(clump)) : nullptr;
}

bool AttachObjectRecord(RwClump clump, const koObjectData& record) {
    auto* own = new (std::nothrow) koObjectData(record);
    if (!own) return false;
    own->clump = 0;  // only a host's copy names the clump
    if (!RwSetClumpData(clump, own)) {
        delete own;
        return false;
    }
    return true;
}

void DestroySceneObject(RwClump clump) {
    const auto& own = object_hooks().destroyOwnObject;
    if (own && own(clump)) return;
    // Objects may hang below it (a clamped part, a welded group, a plate in
    // a jig, a held part): their records go with the clumps.
    std::vector<koObjectData*> records;
    RwForAllClumpsInHierarchy(
        clump,
        [](RwClump c, void* data) {
            if (koObjectData* record = ObjectRecord(c)) {
                static_cast<std::vector<koObjectData*>*>(data)->push_back(record);
                RwSetClumpData(c, nullptr);
            }
            return 1;
        },
        &records);
    RwDestroyClump(clump);
    for (koObjectData* record : records) delete record;
}

int DestroyObjectsOfType(const char* type) {
    SimWindowContext* context = CurrentContext();
    if (!context || !type) return 0;
    // Collected first: destroying a clump changes the scene being walked.
    std::vector<RwClump> doomed;
    scene_objects().for_each(context->scene, [&](RwClump clump, koObjectData* record) {
        if (record && std::strncmp(record->type, type, sizeof record->type) == 0) doomed.push_back(clump);
    });
    for (RwClump clump : doomed) DestroySceneObject(clump);
    return static_cast<int>(doomed.size());
}

RwPolygon FindClumpPolygon(RwClump clump, int n) { return n < 0 ? 0 : RwGetClumpPolygon(clump, n); }

}  // namespace ko3d
