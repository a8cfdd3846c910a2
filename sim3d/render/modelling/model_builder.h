// Builds clumps between begin and end: the stack of clumps being built and
// the modelling state each of them saved at its begin. The modelling calls
// of rwl.h work on one shared builder; the model file reader has its own,
// so that reading a model never disturbs a clump its caller is building.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim3d/render/core/model.h"
#include "sim3d/render/modelling/build_attributes.h"

namespace rwl {

class ModelBuilder {
public:
    ModelBuilder() = default;
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;
    ~ModelBuilder();  // destroys what was begun and never ended

    // The builder behind the modelling calls.
    static ModelBuilder& shared();

    // A model bracket starts from the default state and gives the old one
    // back at its end; a clump begun inside must end inside.
    bool beginModel();
    bool endModel();

    // A clump begun inside another takes the building frame as its joint
    // and starts its own frame at identity; it becomes the other's child
    // when it ends. Every attribute but the polygon tag carries down.
    bool beginClump();
    std::uint32_t endClump();  // its handle, 0 on failure

    // The clump being built and its state; null with rwBADSTATE outside a
    // clump (or rwBADHANDLE when it was destroyed meanwhile).
    Clump* clump();
    BuildAttributes* attributes();

    // A vertex through the building frame; its number from 1, or 0.
    int addVertex(Vec3 position, float u, float v, bool hasUV);
    // A polygon of the clump's vertex numbers (from 1) with the state's
    // appearance; its number from 1, or 0.
    int addPolygon(std::span<const int> numbers);
    // The model becomes a child of the clump being built, joined through
    // the building frame.
    bool include(std::uint32_t model);

    std::size_t openClumps() const { return clumps_.size(); }
    std::size_t openModels() const { return models_.size(); }
    std::size_t verticesAdded() const { return verticesAdded_; }

    // Destroys every clump begun and not ended, and forgets the brackets.
    void abandon();

private:
    struct OpenClump {
        std::uint32_t handle = 0;
        BuildAttributes saved;  // the state at its begin, given back at its end
    };
    struct OpenModel {
        BuildAttributes saved;
        std::size_t depth = 0;  // clumps open when the bracket began
    };

    std::vector<OpenClump> clumps_;
    std::vector<OpenModel> models_;
    BuildAttributes state_;
    std::size_t verticesAdded_ = 0;
};

}  // namespace rwl
