#include "sim3d/resources/tower_shapes.h"

namespace ko3d::resources {
namespace {

// The rack the tower's planner serves: a bin's top lies kBinSide off the
// rail sideways (the fork's reach turned to the side), its columns along
// the rail within the travel, its levels within the lift's heights.
constexpr float kBinSide = 0.325f;
constexpr float kFirstColumn = -0.5f, kColumnStep = 0.2f;
constexpr float kFirstLevel = 0.55f, kLevelStep = 0.19f;
constexpr int kColumns = 6, kPerSide = 36;
// The place is the bin's box centre raised by 0.0051: a slab twice that
// thick has its top at the place.
constexpr float kBinThickness = 0.0102f;

void tower_block(RwV3d size, RwV3d centre) {
    RwIdentityCTM();
    RwTranslateCTM(centre.x, centre.y, centre.z);
    RwBlock(size.x, size.y, size.z);
    RwIdentityCTM();
}

// A part whose frame is its parent's (a joint the line moves from zero).
void begin_link(int tag) {
    RwIdentityCTM();
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
}

void bin(int place) {
    const float side = place <= kPerSide ? 1.0f : -1.0f;
    const int k = (place - 1) % kPerSide;
    const float z = kFirstColumn + kColumnStep * static_cast<float>(k % kColumns);
    const float top = kFirstLevel + kLevelStep * static_cast<float>(k / kColumns);
    RwIdentityCTM();
    RwTranslateCTM(side * kBinSide, top - kBinThickness / 2, z);
    RwClumpBegin();
    RwSetTag(100 + place);
    RwVertex(0, 0, 0);  // the box's centre
    RwBlock(0.14f, kBinThickness, 0.18f);
    RwClumpEnd();
}

void rack(float side) {
    for (float z : {-0.61f, 0.61f}) {
        for (float x : {kBinSide - 0.08f, kBinSide + 0.08f}) tower_block({0.02f, 1.6f, 0.02f}, {side * x, 0.8f, z});
    }
    tower_block({0.18f, 0.02f, 1.24f}, {side * kBinSide, 1.6f, 0});
}

}  // namespace

RwClump StorageTowerModel(int places) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.3f, 0.6f, 0.2f);
    RwSetColor(0.55f, 0.55f, 0.6f);
    rack(1);
    if (places > kPerSide) rack(-1);
    RwSetColor(0.75f, 0.7f, 0.45f);
    for (int place = 1; place <= places; ++place) bin(place);
    RwSetColor(0.85f, 0.45f, 0.15f);
    // Every link's frame is the tower's origin, where the planner measures
    // from: the rail (1) carries the mast travelling along z (2), which
    // turns the head about its own axis (3), lifts it (4) and moves the
    // fork along the head's z (5); the fork's hold point, where the grip
    // puts a template, is (0.055, 1.002, 0.23) in the gripper part (6).
    begin_link(1);
    tower_block({0.12f, 0.02f, 1.5f}, {0, 0.01f, 0});
    begin_link(2);
    tower_block({0.08f, 1.62f, 0.08f}, {0, 0.83f, 0});
    begin_link(3);
    begin_link(4);
    tower_block({0.16f, 0.05f, 0.16f}, {0, 0.97f, 0});
    begin_link(5);
    tower_block({0.1f, 0.008f, 0.22f}, {0.055f, 0.997f, 0.19f});
    begin_link(6);
    tower_block({0.1f, 0.03f, 0.01f}, {0.055f, 1.017f, 0.085f});
    for (int open = 0; open < 6; ++open) RwClumpEnd();
    return RwClumpEnd();
}

}  // namespace ko3d::resources
