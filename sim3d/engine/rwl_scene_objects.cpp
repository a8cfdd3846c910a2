/*
 * Walks a scene's clumps with plain library callbacks: the caller's std::function travels as the
 * untyped data pointer, and visit_clump calls it with the clump and its user data.
 */
#include "sim3d/engine/rwl_scene_objects.h"

namespace ko3d {
namespace {

int visit_clump(RwClump clump, void* data) {
    const auto& visit = *static_cast<const std::function<void(RwClump, koObjectData*)>*>(data);
    visit(clump, static_cast<koObjectData*>(RwGetClumpData(clump)));
    return 1;
}

int visit_tree(RwClump top, void* data) {
    // The data pointer is handed on unchanged, because visit_clump casts it back to the function.
    RwForAllClumpsInHierarchy(top, &visit_clump, data);
    return 1;
}

}  // namespace

void RwlSceneObjects::for_each(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) {
    if (scene == 0) return;
    RwForAllClumpsInScene(scene, &visit_clump, const_cast<std::function<void(RwClump, koObjectData*)>*>(&visit));
}

void RwlSceneObjects::for_each_in_trees(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) {
    if (scene == 0) return;
    RwForAllClumpsInScene(scene, &visit_tree, const_cast<std::function<void(RwClump, koObjectData*)>*>(&visit));
}

}  // namespace ko3d
