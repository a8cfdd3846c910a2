// What every call on objects shares: the boundary that turns running out of
// memory into a failed call, and the checks of the arguments callers give.
#pragma once

#include <cmath>
#include <new>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl::api {

// Runs a call's body. No exception crosses the library's C-like boundary:
// out of memory answers fallback with last error rwNOMEMORY.
template <class R, class Body>
R guarded(R fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        Library::get().fail(rwNOMEMORY);
        return fallback;
    }
}

// Sets the last error and answers the failure value 0.
inline int failWith(int error) {
    Library::get().fail(error);
    return 0;
}

// A new object's handle; 0 with rwNOMEMORY when the handles ran out.
template <class Object>
RwHandle adoptNew(std::unique_ptr<Object> object) {
    const RwHandle handle = Library::get().adopt(std::move(object));
    if (!handle) Library::get().fail(rwNOMEMORY);
    return handle;
}

inline bool validCombine(int combine) { return combine >= rwREPLACE && combine <= rwPOSTCONCAT; }

inline bool finite(float a) { return std::isfinite(a); }
inline bool finite(float a, float b) { return finite(a) && finite(b); }
inline bool finite(float a, float b, float c) { return finite(a) && finite(b) && finite(c); }

// Whether the handle still names a live clump, without touching the last
// error: walks check this between callbacks that may destroy clumps.
inline Clump* liveClump(RwHandle handle) {
    Library& lib = Library::get();
    const int saved = lib.lastError;
    Clump* clump = lib.clump(handle);
    lib.lastError = saved;
    return clump;
}

inline Vec3 toVec3(const RwV3d& v) { return {v.x, v.y, v.z}; }
inline RwV3d toRwV3d(Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace rwl::api
