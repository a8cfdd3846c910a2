/*
 * Finds out whether a model can be read by reading it through the library's search path and
 * destroying the clump again.
 */
#include "sim3d/engine/rwl_model_library.h"

#include "sim3d/render/rwl.h"

namespace ko3d {

void RwlModelLibrary::set_model_path(const std::string& path) { RwSetShapePath(path.c_str(), 1); }

bool RwlModelLibrary::probe_model(const std::string& fileName) {
    const RwClump model = RwReadShape(fileName.c_str());
    if (model == 0) return false;
    RwDestroyClump(model);
    return true;
}

}  // namespace ko3d
