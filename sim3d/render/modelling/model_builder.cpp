/*
 * Builds clumps on a stack: a begin saves the current attributes and the matching end gives them
 * back, so changes made inside a bracket stay inside it. Vertices and polygons go to the innermost
 * open clump, placed by the state's frame and dressed with its other attributes. The library
 * receives a clump as soon as it begins; the builder keeps only the handle and looks it up again
 * on each use, so a clump destroyed midway is noticed. A child is linked to its parent only when
 * it ends.
 */
#include "sim3d/render/modelling/model_builder.h"

#include <memory>

#include "sim3d/render/core/library.h"
#include "sim3d/render/modelling/refusal.h"
#include "sim3d/render/rwl.h"

namespace rwl {

namespace {
bool isAncestorOrSelf(const Clump* candidate, const Clump* clump) {
    for (const Clump* c = clump; c; c = c->parent)
        if (c == candidate) return true;
    return false;
}
}  // namespace

ModelBuilder::~ModelBuilder() { abandon(); }

ModelBuilder& ModelBuilder::shared() {
    // The library first, so that it outlives the builder at exit.
    Library::get();
    static ModelBuilder builder;
    return builder;
}

bool ModelBuilder::beginModel() {
    models_.push_back({state_, clumps_.size()});
    state_ = BuildAttributes{};
    return true;
}

bool ModelBuilder::endModel() {
    // The bracket must close at the depth where it opened: begun with no clump open, it cannot end
    // while one is, and the state stays as it was.
    if (models_.empty() || models_.back().depth != clumps_.size()) return refuse(rwBADSTATE);
    state_ = models_.back().saved;
    models_.pop_back();
    return true;
}

bool ModelBuilder::beginClump() {
    auto clump = std::make_unique<Clump>();
    if (!clumps_.empty()) clump->joint = state_.frame;
    const std::uint32_t handle = Library::get().adopt(std::move(clump));
    if (!handle) return refuse(rwNOMEMORY);
    // Saved before the resets below, so the outer clump gets its own frame and polygon tag back.
    // Adoption comes earlier still, so a failure there changes neither stack nor state.
    clumps_.push_back({handle, state_});
    state_.frame = Mat4::identity();
    state_.polygonTag = 0;
    return true;
}

std::uint32_t ModelBuilder::endClump() {
    // The second test stops a clump that was already open when the innermost model bracket began
    // from ending inside that bracket.
    if (clumps_.empty() || (!models_.empty() && models_.back().depth == clumps_.size())) {
        refuse(rwBADSTATE);
        return 0;
    }
    const OpenClump done = clumps_.back();
    clumps_.pop_back();
    // Stack and state are unwound before the lookup, so they stay balanced even when the clump has
    // been destroyed.
    state_ = done.saved;
    Library& lib = Library::get();
    Clump* child = lib.clump(done.handle);
    if (!child) return 0;
    if (!clumps_.empty()) {
        Clump* parent = lib.clump(clumps_.back().handle);
        if (!parent) {
            // The clump it belonged in is gone: so is the part.
            lib.release(done.handle);
            return 0;
        }
        child->parent = parent;
        parent->children.push_back(child);
    }
    return done.handle;
}

Clump* ModelBuilder::clump() {
    if (clumps_.empty()) {
        refuse(rwBADSTATE);
        return nullptr;
    }
    return Library::get().clump(clumps_.back().handle);
}

BuildAttributes* ModelBuilder::attributes() { return clump() ? &state_ : nullptr; }

int ModelBuilder::addVertex(Vec3 position, float u, float v, bool hasUV) {
    Clump* c = clump();
    if (!c) return 0;
    Vertex vertex;
    vertex.position = transformPoint(position, state_.frame);
    // A frame scaled past the floats would leave a vertex nothing can draw,
    // pick or write.
    if (!allFinite({vertex.position.x, vertex.position.y, vertex.position.z})) return refuse(rwBADARG);
    vertex.u = u;
    vertex.v = v;
    vertex.hasUV = hasUV;
    c->vertices.push_back(vertex);
    c->touch();
    ++verticesAdded_;
    return static_cast<int>(c->vertices.size());
}

// Numbers from 1 become indices from 0: {1, 2, 3} is stored as 0, 1, 2. The polygon is local until
// complete, so a bad number leaves the clump untouched.
int ModelBuilder::addPolygon(std::span<const int> numbers) {
    Clump* c = clump();
    if (!c) return 0;
    const int count = static_cast<int>(c->vertices.size());
    if (numbers.size() < 3) return refuse(rwBADARG);
    Polygon polygon;
    for (const int n : numbers) {
        if (n < 1 || n > count) return refuse(rwBADARG);
        polygon.vertices.push_back(n - 1);
    }
    polygon.colour = state_.colour;
    polygon.surface = state_.surface;
    polygon.opacity = state_.opacity;
    polygon.tag = state_.polygonTag;
    polygon.lightSampling = state_.lightSampling;
    polygon.geometrySampling = state_.geometrySampling;
    if (state_.texture) {
        // A texture destroyed meanwhile is left off; the polygon is still good.
        const int error = Library::get().lastError;
        polygon.texture = Library::get().texture(state_.texture);
        Library::get().lastError = error;
    }
    polygon.textureMode = state_.textureMode;
    c->polygons.push_back(std::move(polygon));
    c->touch();
    return static_cast<int>(c->polygons.size());
}

bool ModelBuilder::include(std::uint32_t handle) {
    Clump* c = clump();
    if (!c) return false;
    Library& lib = Library::get();
    Clump* model = lib.clump(handle);
    if (!model) return false;
    // A model already placed elsewhere, or one that would hold itself.
    if (model->parent || model->scene || isAncestorOrSelf(model, c)) return refuse(rwBADSTATE);
    // Open clumps are not yet linked, so the walk over parents misses them: with B begun inside A,
    // B has no parent yet, and only this scan keeps A from being included in B.
    for (const OpenClump& open : clumps_)
        if (open.handle == handle) return refuse(rwBADSTATE);
    // The model's own joint applies first, then the building frame.
    model->joint = model->joint * state_.frame;
    model->parent = c;
    c->children.push_back(model);
    c->touch();
    return true;
}

void ModelBuilder::abandon() {
    // The outermost open clump holds the inner ones only once they end, so
    // each is released on its own.
    while (!clumps_.empty()) {
        Library::get().release(clumps_.back().handle);
        clumps_.pop_back();
    }
    models_.clear();
    state_ = BuildAttributes{};
}

}  // namespace rwl
