#include "sim3d/objects/object_records.h"

#include <new>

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
    koObjectData* record = ObjectRecord(clump);
    RwSetClumpData(clump, nullptr);
    RwDestroyClump(clump);
    delete record;
}

}  // namespace ko3d
