#pragma once
// The resource folder's models read through the scene library: its model
// search path and the probe that tells a resource folder from another.

#include "sim3d/engine/scene_objects.h"

namespace ko3d {

class RwlModelLibrary : public ModelLibrary {
public:
    void set_model_path(const std::string& path) override;
    bool probe_model(const std::string& fileName) override;
};

}  // namespace ko3d
