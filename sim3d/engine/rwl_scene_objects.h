#pragma once
// The scene objects of a scene library scene: its top clumps (and their
// parts), each with the koObjectData its user data holds.

#include "sim3d/engine/scene_objects.h"

namespace ko3d {

class RwlSceneObjects : public SceneObjects {
public:
    void for_each(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) override;
    void for_each_in_trees(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) override;
};

}  // namespace ko3d
