// Clump trees: destroying, attaching and detaching parts, walking the tree,
// tags, user data and render states.
#include <algorithm>
#include <vector>

#include "sim3d/render/api/call_guard.h"

using rwl::Clump;
using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

namespace {

// Climbs from the clump through its parents, so the cost grows with the depth of the tree and not
// with its size. The clump counts as its own ancestor.
bool isAncestorOrSelf(const Clump* candidate, const Clump* clump) {
    for (const Clump* c = clump; c; c = c->parent)
        if (c == candidate) return true;
    return false;
}

// The clump, then each child's whole subtree in order.
void collectDepthFirst(const Clump& clump, std::vector<RwClump>& out) {
    // If A has children B and D, and B has child C, the order is A, B, C, D. Handles are stored
    // instead of pointers so that a later step can test whether each clump still exists.
    out.push_back(clump.handle);
    for (const Clump* child : clump.children) collectDepthFirst(*child, out);
}

// The starting clump is tested first, then each child's subtree in order. When several clumps
// share the tag, the first one met in that order wins.
const Clump* findTagged(const Clump& clump, std::int32_t tag) {
    if (clump.tag == tag) return &clump;
    for (const Clump* child : clump.children)
        if (const Clump* found = findTagged(*child, tag)) return found;
    return nullptr;
}

// Does not check the state itself. RwSetHierarchyState does so beforehand, so a bad value changes
// no clump at all.
void setStateBelow(Clump& clump, int state) {
    clump.state = state;
    for (Clump* child : clump.children) setStateBelow(*child, state);
}

bool validState(int state) { return state == rwOFF || state == rwON; }

}  // namespace

int RwDestroyClump(RwClump clump) {
    Library& lib = Library::get();
    if (!lib.clump(clump)) return 0;
    lib.release(clump);
    return 1;
}

int RwAddChildToClump(RwClump parent, RwClump child) {
    return guarded(0, [&] {
        Library& lib = Library::get();
        Clump* p = lib.clump(parent);
        Clump* c = p ? lib.clump(child) : nullptr;
        if (!c) return 0;
        // With A holding B, adding A to B would close a loop, and climbing to the root or walking
        // the children would never end. Adding a clump to itself is refused by the same test.
        if (isAncestorOrSelf(c, p)) return failWith(rwBADARG);  // a tree has no loops
        // The child is already in place, so it keeps its position among its siblings and gets no
        // second entry.
        if (c->parent == p) return 1;
        // Memory is claimed before anything is changed. If this throws, the child still has its
        // old parent and scene; once it succeeds, the push_back below has room and cannot fail
        // halfway through the move.
        p->children.reserve(p->children.size() + 1);
        if (c->parent) std::erase(c->parent->children, c);
        // A part is drawn through its top clump, never as a top clump itself.
        if (c->scene) std::erase(c->scene->clumps, c);
        c->scene = nullptr;
        p->children.push_back(c);
        c->parent = p;
        return 1;
    });
}

// The part becomes the root of its own subtree and keeps its children. It is not put into a scene
// here, even if it stood in one before it was attached. A clump that has no parent also answers 1.
int RwRemoveChildFromClump(RwClump child) {
    Clump* c = Library::get().clump(child);
    if (!c) return 0;
    if (c->parent) std::erase(c->parent->children, c);
    c->parent = nullptr;
    return 1;
}

RwClump RwGetClumpParent(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c && c->parent ? c->parent->handle : 0;
}

// A clump without a parent is its own root, so a valid handle never gives 0 here.
RwClump RwGetClumpRoot(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    while (c->parent) c = c->parent;
    return c->handle;
}

int RwGetClumpNumChildren(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? static_cast<int>(c->children.size()) : 0;
}

// Children are counted from 0, unlike the vertices of a clump, which are counted from 1.
RwClump RwGetClumpChild(RwClump clump, int index) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (index < 0 || index >= static_cast<int>(c->children.size())) return failWith(rwBADARG);
    return c->children[static_cast<size_t>(index)]->handle;
}

int RwSetClumpTag(RwClump clump, std::int32_t tag) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    c->tag = tag;
    return 1;
}

std::int32_t RwGetClumpTag(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? c->tag : 0;
}

// Only the pointer is stored, and setting a new one does nothing to what the old one pointed to.
int RwSetClumpData(RwClump clump, void* data) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    c->userData = data;
    return 1;
}

void* RwGetClumpData(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? c->userData : nullptr;
}

int RwSetClumpState(RwClump clump, int state) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!validState(state)) return failWith(rwBADARG);
    c->state = state;
    return 1;
}

int RwGetClumpState(RwClump clump) {
    const Clump* c = Library::get().clump(clump);
    return c ? c->state : 0;
}

int RwSetHierarchyState(RwClump clump, int state) {
    Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    if (!validState(state)) return failWith(rwBADARG);
    setStateBelow(*c, state);
    return 1;
}

// Searches the clump and what lies below it, not its parents or siblings. Finding nothing answers
// 0 without setting an error here.
RwClump RwFindTaggedClump(RwClump clump, std::int32_t tag) {
    const Clump* c = Library::get().clump(clump);
    if (!c) return 0;
    const Clump* found = findTagged(*c, tag);
    return found ? found->handle : 0;
}

// A callback that answers 0 ends the walk early, and the call still answers 1. Parts attached
// during the walk are not visited, while parts that are detached but still alive are.
int RwForAllClumpsInHierarchy(RwClump clump, RwClumpCallback fn, void* data) {
    return guarded(0, [&] {
        const Clump* c = Library::get().clump(clump);
        if (!c) return 0;
        if (!fn) return failWith(rwBADARG);
        // The callback may destroy parts: the order is fixed first, and
        // what is gone by its turn is skipped.
        std::vector<RwClump> order;
        collectDepthFirst(*c, order);
        for (const RwClump handle : order) {
            // The handle is checked just before its turn, because an earlier callback may have
            // destroyed it. liveClump restores the last error, so a skipped part leaves no trace
            // there.
            if (!rwl::api::liveClump(handle)) continue;
            if (!fn(handle, data)) break;
        }
        return 1;
    });
}
