#pragma once
// The resource folder probe served by the scene library: the model search
// path is the library's, and a probe reads the model and destroys it again.

#include "sim3d/engine/scene_objects.h"

namespace ko3d {

class RwlModelLibrary : public ModelLibrary {
public:
    void set_model_path(const std::string& path) override;
    bool probe_model(const std::string& fileName) override;
};

}  // namespace ko3d
