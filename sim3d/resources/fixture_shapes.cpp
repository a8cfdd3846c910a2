#include "sim3d/resources/fixture_shapes.h"

#include <cmath>

#include "sim3d/resources/shape_primitives.h"

namespace ko3d::resources {
// Named: the generator's sources are compiled together.
namespace fx {

constexpr Rgb kSteel{0.6f, 0.62f, 0.65f}, kDark{0.25f, 0.25f, 0.3f}, kBlue{0.2f, 0.3f, 0.6f};
constexpr float kPi = 3.14159265f;

RwClump group() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    return RwClumpEnd();
}

// A tagged part of `parent` whose frame sits at `at`.
RwClump part_at(RwClump parent, int tag, RwV3d at) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetTag(tag);
    const RwClump p = RwClumpEnd();
    RwAddChildToClump(parent, p);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
    RwTransformClump(p, m, rwREPLACE);
    return p;
}

void add_shape(RwClump parent, void (*draw)(float), float value) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    draw(value);
    RwAddChildToClump(parent, RwClumpEnd());
}

}  // namespace fx

RwClump StepClamp(int size) {
    // A slotted bar lying along x at the height of its block.
    const float s = 0.5f + 0.25f * static_cast<float>(size);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    block({0.05f * s, 0.008f, 0.016f}, {0.01f, 0.02f * s + 0.004f, 0}, fx::kDark);
    return RwClumpEnd();
}

RwClump StepBlock(int size) {
    // Three steps rising away from the work.
    const float s = 0.5f + 0.25f * static_cast<float>(size);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    for (int step = 0; step < 3; ++step) {
        const float h = 0.02f * s * static_cast<float>(step + 1) / 3;
        block({0.008f, h, 0.016f}, {0.03f * s + 0.008f * static_cast<float>(step), h / 2, 0}, fx::kSteel);
    }
    return RwClumpEnd();
}

RwClump ClampingNut() {
    // The stud through the clamp's slot and the nut on top of it.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    cylinder(0.035f, 0.003f, {0, 0, 0}, fx::kSteel);
    cylinder(0.006f, 0.006f, {0, 0.03f, 0}, fx::kDark);
    return RwClumpEnd();
}

RwClump PellionAx4() {
    // The rotary table's housing with its faceplate (part 5) facing +x,
    // and the tailstock across; the axis lies 0.05 above the table.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    block({0.05f, 0.08f, 0.07f}, {-0.12f, 0.04f, 0}, fx::kBlue);
    block({0.03f, 0.07f, 0.05f}, {0.14f, 0.035f, 0}, fx::kBlue);
    const RwClump root = RwClumpEnd();
    const RwClump faceplate = fx::part_at(root, 5, {-0.095f, 0.05f, 0});
    fx::add_shape(faceplate, [](float r) { cylinder_x(0.008f, r, {0, 0, 0}, fx::kSteel); }, 0.03f);
    return root;
}

RwClump FullSizeChuck() {
    // The chuck body along +x and its three jaws 120 degrees apart.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    cylinder_x(0.02f, 0.035f, {0, 0, 0}, fx::kSteel);
    const RwClump root = RwClumpEnd();
    for (int j = 0; j < 3; ++j) {
        const float a = static_cast<float>(j) * 2 * fx::kPi / 3;
        const RwClump jaw = fx::part_at(root, 201 + j, {0.025f, 0.02f * std::cos(a), 0.02f * std::sin(a)});
        fx::add_shape(jaw, [](float) { block({0.012f, 0.008f, 0.008f}, {0, 0, 0}, fx::kDark); }, 0);
    }
    return root;
}

RwClump AtcIs12() {
    // The platter (the model's root, which the machine turns when it
    // extends) sits beside the head; its carousel (310) turns about x and
    // carries the twelve stations (311..322) round its rim, station 0 at
    // the bottom, where the holder meets the spindle.
    const RwClump root = fx::group();
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0.16f, 0.42f, -0.05f, rwREPLACE);
    RwTransformClump(root, m, rwREPLACE);
    fx::add_shape(root, [](float) { block({0.02f, 0.16f, 0.02f}, {0.03f, 0.06f, 0}, fx::kBlue); }, 0);
    const RwClump carousel = fx::part_at(root, 310, {0, 0, 0});
    fx::add_shape(carousel, [](float r) { cylinder_x(0.012f, r, {-0.006f, 0, 0}, fx::kDark); }, 0.075f);
    for (int s = 0; s < 12; ++s) {
        const float a = static_cast<float>(s) * fx::kPi / 6;
        const RwClump station = fx::part_at(carousel, 311 + s, {0, -0.08f * std::cos(a), -0.08f * std::sin(a)});
        fx::add_shape(station, [](float) { block({0.02f, 0.01f, 0.02f}, {0, 0, 0}, fx::kSteel); }, 0);
    }
    return root;
}

}  // namespace ko3d::resources
