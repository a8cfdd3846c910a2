// How the modelling code says no: the library's last error is set and the
// call returns false (0). Shared by the builder, the primitives and the calls.
#pragma once

#include <cmath>
#include <initializer_list>

#include "sim3d/render/core/library.h"

namespace rwl {

inline bool refuse(int error) {
    Library::get().fail(error);
    return false;
}

inline bool allFinite(std::initializer_list<float> values) {
    for (const float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace rwl
