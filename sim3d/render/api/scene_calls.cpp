// Scenes: the top clumps and lights that one render draws.
#include <algorithm>
#include <vector>

#include "sim3d/render/api/call_guard.h"

using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

RwScene RwCreateScene() {
    return guarded<RwScene>(0, [] { return rwl::api::adoptNew(std::make_unique<rwl::Scene>()); });
}

int RwDestroyScene(RwScene scene) {
    Library& lib = Library::get();
    if (!lib.scene(scene)) return 0;
    lib.release(scene);  // its clumps and lights stay, free of it
    return 1;
}

int RwAddClumpToScene(RwScene scene, RwClump clump) {
    return guarded(0, [&] {
        Library& lib = Library::get();
        rwl::Scene* s = lib.scene(scene);
        rwl::Clump* c = s ? lib.clump(clump) : nullptr;
        if (!c) return 0;
        // A part is drawn through its top clump; listing it too would draw it twice.
        if (c->parent) return failWith(rwBADARG);
        if (c->scene == s) return 1;
        s->clumps.reserve(s->clumps.size() + 1);
        if (c->scene) std::erase(c->scene->clumps, c);
        s->clumps.push_back(c);
        c->scene = s;
        return 1;
    });
}

int RwRemoveClumpFromScene(RwClump clump) {
    rwl::Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (c->scene) std::erase(c->scene->clumps, c);
    c->scene = nullptr;
    return 1;
}

int RwAddLightToScene(RwScene scene, RwLight light) {
    return guarded(0, [&] {
        Library& lib = Library::get();
        rwl::Scene* s = lib.scene(scene);
        rwl::Light* l = s ? lib.light(light) : nullptr;
        if (!l) return 0;
        if (l->scene == s) return 1;
        s->lights.reserve(s->lights.size() + 1);
        if (l->scene) std::erase(l->scene->lights, l);
        s->lights.push_back(l);
        l->scene = s;
        return 1;
    });
}

int RwForAllClumpsInScene(RwScene scene, RwClumpCallback fn, void* data) {
    return guarded(0, [&] {
        Library& lib = Library::get();
        rwl::Scene* s = lib.scene(scene);
        if (!s) return 0;
        if (!fn) return failWith(rwBADARG);
        // The callback may destroy clumps or the scene itself: walk a copy of
        // the handles and skip what is gone or has left the scene.
        std::vector<RwClump> handles;
        handles.reserve(s->clumps.size());
        for (const rwl::Clump* c : s->clumps) handles.push_back(c->handle);
        for (const RwClump handle : handles) {
            const int saved = lib.lastError;
            rwl::Scene* still = lib.scene(scene);
            lib.lastError = saved;
            if (!still) break;
            const rwl::Clump* c = rwl::api::liveClump(handle);
            if (!c || c->scene != still) continue;
            if (!fn(handle, data)) break;
        }
        return 1;
    });
}
