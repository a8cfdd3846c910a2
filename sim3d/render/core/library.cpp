/*
 * Gives out numbered handles for the library's objects, finds the objects again and destroys them.
 * An object enters through adopt, which takes ownership and files it in the table of its kind; the
 * lookups return borrowed pointers that hold until release. Objects refer to each other by raw
 * pointer, so release unlinks an object from the others before it frees it. Everything goes
 * through one Library and one serial counter, without locking.
 */
#include "sim3d/render/core/library.h"

#include "sim3d/render/rwl.h"

namespace rwl {

namespace {
// The kind fills the top 4 bits and the serial the lower 28: a texture (kind 3) with serial 5 gets
// 0x30000005.
constexpr std::uint32_t kKindShift = 28;
constexpr std::uint32_t kSerialMask = (1u << kKindShift) - 1;

Kind kindOf(std::uint32_t handle) { return static_cast<Kind>(handle >> kKindShift); }
}  // namespace

Library& Library::get() {
    static Library library;
    return library;
}

std::uint32_t Library::next(Kind kind) {
    // 268 million ids of each process: far beyond what a session makes.
    if (serial_ >= kSerialMask) return 0;
    // Counting up first makes 1 the first serial, and all kinds draw from the same count. No valid
    // handle is 0, which leaves 0 free to mean none.
    ++serial_;
    return (static_cast<std::uint32_t>(kind) << kKindShift) | serial_;
}

template <class T>
T* Library::find(std::unordered_map<std::uint32_t, std::unique_ptr<T>>& table, std::uint32_t handle) {
    // The keys include the kind bits, so a light's handle misses in the camera table and reports
    // rwBADHANDLE. A hit leaves an earlier error standing.
    const auto it = table.find(handle);
    if (it == table.end()) {
        lastError = rwBADHANDLE;
        return nullptr;
    }
    return it->second.get();
}

// The handle is written before the move, as the object pointer is empty afterwards. When the ids
// have run out, adopt returns 0 and the object is destroyed with its unique_ptr.
#define RWL_ADOPT(Type, Table, KindName)                         \
    std::uint32_t Library::adopt(std::unique_ptr<Type> object) { \
        const std::uint32_t id = next(Kind::KindName);           \
        if (!id) return 0;                                       \
        object->handle = id;                                     \
        Table.emplace(id, std::move(object));                    \
        return id;                                               \
    }
RWL_ADOPT(Clump, clumps_, Clump)
RWL_ADOPT(Texture, textures_, Texture)
RWL_ADOPT(Camera, cameras_, Camera)
RWL_ADOPT(Light, lights_, Light)
RWL_ADOPT(Scene, scenes_, Scene)
RWL_ADOPT(MatrixObject, matrices_, Matrix)
#undef RWL_ADOPT

std::uint32_t Library::polygonHandle(Clump& clump, int index) {
    if (index < 0 || index >= static_cast<int>(clump.polygons.size())) return 0;
    Polygon& polygon = clump.polygons[static_cast<size_t>(index)];
    // A polygon is registered on the first request and keeps that handle. The table stores the
    // clump and the index, not a Polygon pointer, because the vector may move its elements when it
    // grows.
    if (!polygon.handle) {
        polygon.handle = next(Kind::Polygon);
        if (polygon.handle) polygons_.emplace(polygon.handle, PolygonRef{&clump, index});
    }
    return polygon.handle;
}

Clump* Library::clump(std::uint32_t h) { return find(clumps_, h); }
Texture* Library::texture(std::uint32_t h) { return find(textures_, h); }
Camera* Library::camera(std::uint32_t h) { return find(cameras_, h); }
Light* Library::light(std::uint32_t h) { return find(lights_, h); }
Scene* Library::scene(std::uint32_t h) { return find(scenes_, h); }
MatrixObject* Library::matrix(std::uint32_t h) { return find(matrices_, h); }

PolygonRef Library::polygon(std::uint32_t h) {
    const auto it = polygons_.find(h);
    if (it == polygons_.end()) {
        lastError = rwBADHANDLE;
        // The empty reference has a null clump, so its get() returns null too.
        return {};
    }
    return it->second;
}

void Library::release(std::uint32_t handle) {
    switch (kindOf(handle)) {
    case Kind::Clump: {
        // This iterator survives the nested release calls below: erasing from an unordered_map
        // invalidates only iterators to the erased element.
        const auto it = clumps_.find(handle);
        if (it == clumps_.end()) return;
        Clump* c = it->second.get();
        // Children first: each detaches itself from this clump's list.
        while (!c->children.empty()) release(c->children.back()->handle);
        // The loop over the children above ends because of this line: each released child takes
        // itself out of its parent's list.
        if (c->parent) std::erase(c->parent->children, c);
        if (c->scene) std::erase(c->scene->clumps, c);
        for (const Polygon& p : c->polygons)
            if (p.handle) polygons_.erase(p.handle);
        // The renderer must hear of it while the clump still exists. There is no renderer while
        // the library is closed.
        if (renderer) renderer->forgetClump(*c);
        clumps_.erase(it);
        return;
    }
    case Kind::Texture: {
        const auto it = textures_.find(handle);
        if (it == textures_.end()) return;
        // Nothing may keep drawing a texture that is gone.
        Texture* t = it->second.get();
        for (auto& [id, clump] : clumps_) {
            for (Polygon& p : clump->polygons)
                if (p.texture == t) {
                    p.texture = nullptr;
                    // The new revision makes the renderer rebuild buffers whose runs still carry
                    // the old texture handle. A sprite needs no such bump, since the revision
                    // covers only vertices and polygons.
                    clump->touch();
                }
            if (clump->sprite == t) clump->sprite = nullptr;
        }
        for (auto& [id, camera] : cameras_)
            if (camera->backdrop == t) camera->backdrop = nullptr;
        textures_.erase(it);
        return;
    }
    case Kind::Camera: {
        const auto it = cameras_.find(handle);
        if (it == cameras_.end()) return;
        if (renderer) renderer->forgetCamera(*it->second);
        cameras_.erase(it);
        return;
    }
    case Kind::Light: {
        const auto it = lights_.find(handle);
        if (it == lights_.end()) return;
        // Without this the scene would keep a pointer to a freed light.
        if (it->second->scene) std::erase(it->second->scene->lights, it->second.get());
        lights_.erase(it);
        return;
    }
    case Kind::Scene: {
        const auto it = scenes_.find(handle);
        if (it == scenes_.end()) return;
        // The scene's clumps and lights outlive it, free again.
        for (Clump* c : it->second->clumps) c->scene = nullptr;
        for (Light* l : it->second->lights) l->scene = nullptr;
        scenes_.erase(it);
        return;
    }
    case Kind::Matrix: matrices_.erase(handle); return;
    // Polygon handles end up here and are left alone: they go when their clump is released. Handle
    // 0 has no kind and lands here as well.
    default: return;
    }
}

}  // namespace rwl
