#include "sim3d/resources/cell_device_shapes.h"

#include <initializer_list>

namespace ko3d::resources {
namespace {

struct Part {
    int tag;
    RwV3d size, centre;
};

void device_block(RwV3d size, RwV3d centre) {
    RwIdentityCTM();
    RwTranslateCTM(centre.x, centre.y, centre.z);
    RwBlock(size.x, size.y, size.z);
    RwIdentityCTM();
}

// A part whose own frame stands at `origin` of its parent, with a block
// centred at p.centre (parent's frame) around it.
void device_part(const Part& p, RwV3d origin = {}) {
    RwIdentityCTM();
    RwTranslateCTM(origin.x, origin.y, origin.z);
    RwClumpBegin();
    RwSetTag(p.tag);
    RwVertex(0, 0, 0);
    device_block(p.size, {p.centre.x - origin.x, p.centre.y - origin.y, p.centre.z - origin.z});
    RwClumpEnd();
    RwIdentityCTM();
}

RwClump device_model(RwV3d body, RwV3d colour, std::initializer_list<Part> parts) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(colour.x, colour.y, colour.z);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    if (body.x > 0) device_block(body, {0, body.y / 2, 0});
    for (const Part& p : parts) device_part(p);
    return RwClumpEnd();
}

}  // namespace

RwClump WeldStationModel() {
    return device_model({0.6f, 0.8f, 0.5f}, {0.4f, 0.4f, 0.45f},
                 {{1, {0.2f, 0.02f, 0.2f}, {-0.3f, 0.815f, 0}}, {11, {0.05f, 0.05f, 0.05f}, {0.2f, 0.85f, 0}},
                  {32, {0.02f, 0.02f, 0.02f}, {0.25f, 0.85f, 0.2f}}, {33, {0.02f, 0.02f, 0.02f}, {0.25f, 0.85f, -0.2f}},
                  {34, {0.02f, 0.02f, 0.02f}, {-0.25f, 0.85f, 0.2f}}, {35, {0.02f, 0.02f, 0.02f}, {-0.25f, 0.85f, -0.2f}}});
}

RwClump WeldingMachineModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.2f, 0.35f, 0.6f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.4f, 0.7f, 0.6f}, {0, 0.35f, 0});
    device_part({3, {0.04f, 0.04f, 0.01f}, {0.1f, 0.6f, 0.305f}});
    device_part({9, {0.04f, 0.04f, 0.01f}, {-0.1f, 0.6f, 0.305f}});
    device_part({6, {0.1f, 0.1f, 0.1f}, {0, 0.75f, 0}});
    device_part({10, {0.03f, 0.03f, 0.03f}, {0, 0.7f, -0.2f}}, {0, 0.7f, -0.2f});
    // The switch panel: 32 small quads tagged 1..32 on the front.
    RwClumpBegin();
    RwSetTag(11);
    RwVertex(0, 0, 0);
    RwSetColor(0.9f, 0.9f, 0.9f);
    for (int k = 0; k < 32; ++k) {
        const float x = -0.16f + 0.04f * static_cast<float>(k % 8), y = 0.2f + 0.05f * static_cast<float>(k / 8);
        RwTagNextPolygons(k + 1);
        const int a = RwVertex(x, y, 0.302f), b = RwVertex(x + 0.03f, y, 0.302f);
        const int c = RwVertex(x + 0.03f, y + 0.04f, 0.302f), d = RwVertex(x, y + 0.04f, 0.302f);
        RwQuad(a, b, c, d);
    }
    RwTagNextPolygons(0);
    RwClumpEnd();
    return RwClumpEnd();
}

RwClump GunStandModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.5f, 0.5f, 0.5f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.08f, 0.9f, 0.08f}, {0, 0.45f, 0.1f});
    device_part({10, {0.02f, 0.02f, 0.02f}, {0, 0.9f, 0.1f}}, {0, 0.9f, 0.1f});
    return RwClumpEnd();
}

// The gun stands on its origin (its stand's foot) and hangs by its grip
// from the stand's hook at (0, 0.1595, 0.0016). The torch points down at
// the bottom, the body rises from it to the body point at its top, whose
// sides carry the impact probes (0.021, 0.14, 0.006) and (-0.021, 0.11,
// -0.006); the handle the fingers close on sits above the body and the
// hose connector on top.
RwClump GunModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.7f, 0.6f, 0.2f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.012f, 0.04f, 0.014f}, {0, 0.28f, 0.0016f});
    // The body's frame is the body point at its top rear edge: the torch
    // tip's probe runs up the body from the tip, away from the work under
    // the torch, and leans back a little as a torch's neck does.
    device_part({7, {0.04f, 0.16f, 0.016f}, {0, 0.18f, 0}}, {0, 0.26f, -0.008f});
    // The tip's frame is the torch point; its first vertex lies 1 cm
    // below it, along the torch.
    RwIdentityCTM();
    RwTranslateCTM(0, 0.08f, 0);
    RwClumpBegin();
    RwSetTag(4);
    RwVertex(0, -0.01f, 0);
    device_block({0.006f, 0.02f, 0.006f}, {0, 0.01f, 0});
    RwClumpEnd();
    RwIdentityCTM();
    device_part({11, {0.015f, 0.015f, 0.015f}, {0, 0.31f, 0}}, {0, 0.31f, 0});
    return RwClumpEnd();
}

RwClump WeldJigAModel() {
    return device_model({0.3f, 0.02f, 0.2f}, {0.5f, 0.5f, 0.6f},
                 {{2, {0.05f, 0.04f, 0.15f}, {0.1f, 0.04f, 0}},
                  {4, {0.05f, 0.04f, 0.15f}, {-0.1f, 0.04f, 0}},
                  {11, {0.08f, 0.004f, 0.12f}, {0.03f, 0.022f, 0}},
                  {12, {0.08f, 0.004f, 0.12f}, {-0.03f, 0.022f, 0}},
                  {101, {0.05f, 0.004f, 0.05f}, {0.03f, 0.025f, 0}},
                  {102, {0.05f, 0.004f, 0.05f}, {-0.03f, 0.025f, 0}}});
}

RwClump BxfMillModel() {
    return device_model({0.5f, 0.2f, 0.4f}, {0.55f, 0.55f, 0.5f},
                 {{3, {0.2f, 0.03f, 0.15f}, {0, 0.215f, 0}}, {8, {0.15f, 0.02f, 0.1f}, {0, 0.24f, 0}},
                  {1, {0.04f, 0.1f, 0.04f}, {0, 0.4f, -0.05f}}, {9, {0.1f, 0.08f, 0.01f}, {0.2f, 0.4f, 0.21f}},
                  {15, {0.2f, 0.2f, 0.005f}, {-0.1f, 0.3f, 0.205f}}, {5, {0.2f, 0.2f, 0.005f}, {0.1f, 0.3f, 0.205f}},
                  {6, {0.02f, 0.03f, 0.01f}, {0, 0.245f, 0.03f}}, {7, {0.02f, 0.03f, 0.01f}, {0, 0.245f, -0.03f}},
                  {10, {0.05f, 0.05f, 0.05f}, {-0.2f, 0.45f, 0}}});
}

RwClump BxfLatheModel() {
    return device_model({0.6f, 0.2f, 0.3f}, {0.5f, 0.55f, 0.55f},
                 {{3, {0.1f, 0.03f, 0.1f}, {0.1f, 0.215f, 0}}, {4, {0.06f, 0.03f, 0.06f}, {0.1f, 0.245f, 0}},
                  {7, {0.05f, 0.08f, 0.08f}, {-0.2f, 0.3f, 0}}, {9, {0.1f, 0.08f, 0.01f}, {0.25f, 0.35f, 0.16f}},
                  {12, {0.25f, 0.2f, 0.005f}, {0, 0.3f, 0.155f}}, {13, {0.01f, 0.01f, 0.01f}, {-0.17f, 0.32f, 0}},
                  {11, {0.01f, 0.01f, 0.01f}, {-0.17f, 0.28f, 0}}, {8, {0.01f, 0.01f, 0.01f}, {-0.17f, 0.3f, 0.02f}},
                  {10, {0.01f, 0.01f, 0.01f}, {-0.17f, 0.3f, -0.02f}}});
}

RwClump EngraverModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.6f, 0.6f, 0.65f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.5f, 0.8f, 0.4f}, {0, 0.4f, 0});
    device_part({4, {0.05f, 0.1f, 0.05f}, {0, 0.9f, 0}});
    RwClumpBegin();
    RwSetTag(11);
    RwVertex(0, 0, 0);
    RwTagNextPolygons(1);
    const int a = RwVertexExt(-0.1f, 0.81f, -0.1f, 0, 0), b = RwVertexExt(0.1f, 0.81f, -0.1f, 1, 0);
    const int c = RwVertexExt(0.1f, 0.81f, 0.1f, 1, 1), d = RwVertexExt(-0.1f, 0.81f, 0.1f, 0, 1);
    RwQuad(a, b, c, d);
    RwTagNextPolygons(0);
    RwClumpEnd();
    return RwClumpEnd();
}

// The gun's frame is the point the robot grips it at, where the line puts
// it back, (0.087, 0.16, 0); its nozzle points down from there (along the
// gripper's tool direction once taken).
RwClump GlueStationModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.45f, 0.45f, 0.5f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.25f, 0.02f, 0.2f}, {0.03f, 0.01f, 0});
    device_block({0.03f, 0.13f, 0.03f}, {0, 0.085f, 0});
    device_block({0.07f, 0.01f, 0.04f}, {0.05f, 0.12f, 0});
    const RwV3d grip{0.087f, 0.16f, 0};
    RwIdentityCTM();
    RwTranslateCTM(grip.x, grip.y, grip.z);
    RwClumpBegin();
    RwSetTag(8);
    RwVertex(0, 0, 0);
    RwSetColor(0.9f, 0.75f, 0.1f);
    device_block({0.025f, 0.1f, 0.025f}, {0, -0.04f, 0});
    device_block({0.006f, 0.04f, 0.006f}, {0, -0.11f, 0});
    RwClumpEnd();
    RwIdentityCTM();
    return RwClumpEnd();
}

RwClump ProcessPanelModel(const std::vector<PanelPart>& parts) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.7f, 0.7f, 0.75f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.6f, 0.5f, 0.02f}, {0, 0.25f, 0});
    const RwClump panel = RwClumpEnd();
    int k = 0;
    for (const PanelPart& p : parts) {
        const float x = -0.27f + 0.03f * static_cast<float>(k % 19), y = 0.05f + 0.05f * static_cast<float>(k / 19);
        ++k;
        RwClumpBegin();
        RwSetTag(p.tag);
        RwVertex(0, 0, 0);
        RwSetColor(0.3f + 0.03f * static_cast<float>(k % 20), 0.4f, 0.6f);
        device_block({0.02f, 0.02f, 0.01f}, {x, y, 0.015f});
        const RwClump part = RwClumpEnd();
        const RwClump in = p.in ? RwFindTaggedClump(panel, p.in) : panel;
        RwAddChildToClump(in ? in : panel, part);
    }
    return panel;
}

RwClump FlamesModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 0.6f, 0.1f);
    RwSetSurface(0.8f, 0.4f, 0.1f);
    RwTranslateCTM(0, -0.004f, 0);
    RwCone(0.008f, 0.004f, 8);
    return RwClumpEnd();
}

// The stand shares the gun's frame: a foot at the origin, a post behind
// the gun and an arm forward to the hook the gun hangs from.
RwClump StandModel() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.4f, 0.4f, 0.4f);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    device_block({0.06f, 0.004f, 0.06f}, {0, 0.002f, -0.03f});
    device_block({0.012f, 0.17f, 0.012f}, {0, 0.085f, -0.03f});
    device_block({0.006f, 0.006f, 0.03f}, {0, 0.1595f, -0.015f});
    return RwClumpEnd();
}

}  // namespace ko3d::resources
