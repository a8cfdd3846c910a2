#include "sim3d/resources/machine_shapes.h"

#include <initializer_list>
#include <string_view>

#include "sim3d/resources/shape_primitives.h"

namespace ko3d::resources {
namespace {

RwClump root_block(RwV3d size, RwV3d centre, Rgb c) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    block(size, centre, c);
    return RwClumpEnd();
}

// A tagged part hung from its parent at a pivot: the part's joint turns and
// moves it about that point. Its geometry sits around the pivot.
RwClump part(RwClump parent, int tag, RwV3d pivot, RwV3d size, RwV3d centre, Rgb c) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump holder = RwClumpEnd();
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, pivot.x, pivot.y, pivot.z, rwREPLACE);
    RwTransformClump(holder, m, rwREPLACE);
    RwAddChildToClump(parent, holder);
    RwClumpBegin();
    RwSetTag(tag);
    RwVertex(0, 0, 0);
    if (size.x > 0) block(size, centre, c);
    const RwClump p = RwClumpEnd();
    RwAddChildToClump(holder, p);
    return p;
}

constexpr Rgb kFrame{0.75f, 0.75f, 0.7f}, kDark{0.25f, 0.25f, 0.3f}, kSteel{0.6f, 0.62f, 0.65f},
    kBellows{0.15f, 0.15f, 0.15f}, kGlass{0.6f, 0.7f, 0.8f}, kOrange{0.9f, 0.5f, 0.1f};

}  // namespace

RwClump PellionModel() {
    const RwClump root = root_block({0.5f, 0.15f, 0.4f}, {0, 0.075f, 0}, kFrame);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    block({0.12f, 0.4f, 0.08f}, {0, 0.35f, -0.18f}, kFrame);  // the column
    RwAddChildToClump(root, RwClumpEnd());
    // The Y saddle on the base carries the X table with the rotary axis;
    // the head rides the column. So X and Y move the work under a tool that
    // only rises and falls, as the motion's signs and the send-tool offsets
    // take it: Y towards minus brings the table back and the tool towards
    // the operator. The table is the mill model's (17 x 0.75 x 5 inches),
    // its origin at half its thickness, where the fixtures and the stock are
    // placed from. At home the tool stands over the table's left rear just
    // above the sample stock (4 x 3 x 1.5 on its spacer in the vise), so
    // that the axes' travel (X 10, Y -6, Z -5 inches) takes the tool across
    // the stock and down into the vise and the table.
    const RwClump saddle = part(root, 3, {0, 0.146f, 0.02f}, {0.2f, 0.008f, 0.127f}, {}, kDark);
    const RwClump table = part(saddle, 2, {0, 0.0135f, 0}, {0.4318f, 0.01905f, 0.127f}, {}, kSteel);
    part(table, 5, {-0.16f, 0.06f, 0}, {0.03f, 0.05f, 0.05f}, {0, 0, 0}, kOrange);
    const RwClump head = part(root, 4, {-0.0508f, 0.42f, -0.0245f}, {0.09f, 0.12f, 0.08f}, {0, 0, 0}, kFrame);
    part(head, 0, {0, 0.02f, -0.07f}, {0.1f, 0.06f, 0.1f}, {}, kDark);  // its arm from the column
    // The spindle's holder hangs 0.045 below its origin.
    part(head, 100, {0, -0.0915f, 0}, {0.035f, 0.0765f, 0.035f}, {0, -0.00675f, 0}, kSteel);
    // Bellows, 1 mm long along their axes: Y's on the base, Z's on the column.
    part(root, 61, {0, 0.15f, -0.08f}, {0.12f, 0.01f, 0.001f}, {}, kBellows);
    part(root, 62, {0, 0.15f, -0.08f}, {0.12f, 0.01f, 0.001f}, {}, kBellows);
    part(root, 63, {0, 0.39f, -0.135f}, {0.08f, 0.001f, 0.01f}, {}, kBellows);
    part(root, 64, {0, 0.39f, -0.135f}, {0.08f, 0.001f, 0.01f}, {}, kBellows);
    // The enclosure's eight doors along the front and back top edges, and its cover 31.
    for (int i = 0; i < 8; ++i) {
        const float x = -0.1875f + 0.125f * static_cast<float>(i % 4);
        const float z = i < 4 ? 0.2f : -0.2f;
        part(root, 71 + i, {x, 0.55f, z}, {0.12f, 0.003f, 0.2f}, {0, 0, i < 4 ? -0.1f : 0.1f}, kGlass);
    }
    part(root, 31, {0.2f, 0.15f, 0.1f}, {0.08f, 0.06f, 0.003f}, {0, 0.03f, 0}, kDark);
    return root;
}

RwClump LatheModel(bool vdk) {
    const RwClump root = root_block({0.6f, 0.12f, 0.3f}, {0, 0.06f, 0}, kFrame);
    const int xTag = vdk ? 3 : 2, zTag = vdk ? 2 : 3;
    const RwClump x = part(root, xTag, {0.05f, 0.12f, 0.05f}, {0.15f, 0.03f, 0.12f}, {0, 0.015f, 0}, kSteel);
    const RwClump z = part(x, zTag, {0, 0.03f, 0}, {0.1f, 0.03f, 0.1f}, {0, 0.015f, 0}, kDark);
    const RwClump turret = part(z, 100, {0, 0.09f, 0}, {0.05f, 0.05f, 0.05f}, {}, kSteel);
    for (int s = 0; s < 8; ++s) part(turret, 101 + s, {}, {0.01f, 0.03f, 0.01f}, {0, 0.035f, 0}, kDark);
    const RwClump chuck = part(root, 4, {-0.22f, 0.21f, 0}, {0.04f, 0.12f, 0.12f}, {}, kSteel);
    part(chuck, 201, {0.025f, 0, 0}, {0.01f, 0.02f, 0.01f}, {}, kDark);
    part(chuck, 202, {0.025f, 0, 0}, {0.01f, 0.02f, 0.01f}, {}, kDark);
    part(chuck, 203, {0.025f, 0, 0}, {0.01f, 0.02f, 0.01f}, {}, kDark);
    part(root, 18, {0.2f, 0.3f, 0.15f}, {0.2f, 0.2f, 0.003f}, {}, kGlass);
    if (vdk) {
        part(root, 64, {-0.25f, 0.3f, 0.15f}, {0.05f, 0.1f, 0.003f}, {}, kDark);
        part(root, 66, {0.05f, 0.13f, 0.1f}, {0.12f, 0.005f, 0.001f}, {}, kBellows);
        part(root, 67, {0.05f, 0.13f, 0.1f}, {0.12f, 0.005f, 0.001f}, {}, kBellows);
        for (int t = 60; t <= 63; ++t)
            part(root, t, {0.25f, 0.2f + 0.03f * static_cast<float>(t - 60), 0.15f}, {0.03f, 0.02f, 0.003f}, {}, kDark);
        // What the operator clicks in the control program's 3D window: the
        // spindle lever on the headstock (turned about y at its foot), the
        // chuck guard (input 0) and the start/stop button (input 1).
        part(root, 20, {-0.2f, 0.27f, 0.1f}, {0.05f, 0.008f, 0.008f}, {0.025f, 0, 0}, kOrange);
        part(root, 22, {-0.17f, 0.28f, 0.08f}, {0.06f, 0.06f, 0.003f}, {}, kGlass);
        part(root, 65, {-0.25f, 0.2f, 0.155f}, {0.015f, 0.015f, 0.006f}, {}, kOrange);
        // The tailstock at the bed's right end: its cover, its body sliding
        // along x and the quill sliding out of the body towards the chuck.
        part(root, 55, {0.27f, 0.15f, 0}, {0.05f, 0.03f, 0.1f}, {}, kFrame);
        const RwClump tail = part(root, 70, {0.24f, 0.12f, 0}, {0.06f, 0.09f, 0.07f}, {0, 0.045f, 0}, kFrame);
        part(tail, 76, {-0.03f, 0.09f, 0}, {0.04f, 0.015f, 0.015f}, {-0.02f, 0, 0}, kSteel);
    } else {
        part(root, 50, {-0.25f, 0.3f, 0.15f}, {0.05f, 0.1f, 0.003f}, {}, kDark);
        part(root, 76, {0.25f, 0.2f, 0.15f}, {0.03f, 0.05f, 0.003f}, {}, kDark);
    }
    return root;
}

namespace {

struct MillPart {
    int tag;
    int parent;  // 0: the root
    RwV3d pivot, size;
};

RwClump mill_of(std::initializer_list<MillPart> parts) {
    const RwClump root = root_block({0.5f, 0.15f, 0.4f}, {0, 0.075f, 0}, kFrame);
    for (const MillPart& p : parts) {
        const RwClump parent = p.parent ? RwFindTaggedClump(root, p.parent) : root;
        part(parent ? parent : root, p.tag, p.pivot, p.size, {}, p.tag >= 60 && p.tag < 70 ? kBellows : kSteel);
    }
    return root;
}

}  // namespace

RwClump SimpleMillModel(const char* file) {
    const std::string_view name = file;
    const RwV3d bellows{0.12f, 0.01f, 0.001f}, small{0.03f, 0.03f, 0.03f};
    if (name == "QXM.RWX")
        return mill_of({{1, 0, {0, 0.15f, 0}, {0.3f, 0.02f, 0.2f}},
                        {2, 1, {0, 0.02f, 0}, {0.25f, 0.03f, 0.15f}},
                        {3, 0, {0, 0.4f, -0.12f}, {0.1f, 0.06f, 0.06f}},
                        {4, 3, {0, 0, 0.07f}, {0.08f, 0.1f, 0.08f}},
                        {100, 4, {0, -0.06f, 0}, {0.03f, 0.04f, 0.03f}},
                        {11, 0, {0.2f, 0.3f, 0}, small},
                        {111, 0, {-0.2f, 0.3f, 0.1f}, small}});
    if (name == "TARKROUTER.RWX")
        return mill_of({{10, 0, {0, 0.15f, 0}, {0.4f, 0.02f, 0.3f}},
                        {1, 10, {0, 0.3f, 0}, {0.4f, 0.04f, 0.04f}},
                        {2, 1, {0, 0, 0.03f}, {0.06f, 0.06f, 0.03f}},
                        {3, 2, {0, -0.05f, 0}, {0.04f, 0.08f, 0.04f}},
                        {100, 3, {0, -0.06f, 0}, {0.02f, 0.04f, 0.02f}},
                        {18, 0, {0.25f, 0.2f, 0}, small},
                        {111, 0, {-0.25f, 0.2f, 0}, small}});
    if (name == "VDR1000.RWX")
        return mill_of({{2, 0, {0, 0.15f, 0}, {0.3f, 0.02f, 0.2f}},
                        {14, 2, {0, 0.02f, 0}, {0.25f, 0.03f, 0.15f}},
                        {12, 14, {0, 0.03f, 0}, {0.2f, 0.01f, 0.1f}},
                        {13, 0, {0, 0.4f, -0.12f}, {0.1f, 0.06f, 0.06f}},
                        {7, 13, {0, 0, 0.07f}, {0.08f, 0.1f, 0.08f}},
                        {100, 7, {0, -0.06f, 0}, {0.03f, 0.04f, 0.03f}},
                        {61, 0, {0, 0.15f, -0.08f}, bellows},
                        {62, 0, {0, 0.15f, -0.08f}, bellows},
                        {63, 0, {0, 0.39f, -0.135f}, bellows},
                        {64, 0, {0, 0.39f, -0.135f}, bellows},
                        {71, 0, {0.2f, 0.5f, 0.2f}, small},
                        {81, 0, {0, 0.5f, 0.2f}, small},
                        {91, 0, {-0.2f, 0.5f, 0.2f}, small},
                        {18, 0, {0.25f, 0.2f, 0}, small},
                        {180, 0, {-0.25f, 0.2f, 0}, small}});
    if (name == "EMCOPCMILL125.RWX") return mill_of({{17, 0, {0, 0.3f, 0.2f}, {0.3f, 0.2f, 0.003f}}});
    if (name == "EMCOPCTURN120.RWX")
        return mill_of({{53, 0, {0, 0.3f, 0.2f}, {0.3f, 0.2f, 0.003f}},
                        {29, 0, {0.2f, 0.2f, 0}, small},
                        {30, 0, {0.1f, 0.2f, 0}, small},
                        {20, 0, {-0.2f, 0.2f, 0}, {0.01f, 0.02f, 0.01f}},
                        {21, 0, {-0.2f, 0.2f, 0}, {0.01f, 0.02f, 0.01f}},
                        {22, 0, {-0.2f, 0.2f, 0}, {0.01f, 0.02f, 0.01f}}});
    return mill_of({{1, 0, {0, 0.15f, 0}, {0.3f, 0.02f, 0.2f}},
                    {2, 1, {0, 0.02f, 0}, {0.25f, 0.03f, 0.15f}},
                    {5, 2, {-0.1f, 0.04f, 0}, {0.03f, 0.05f, 0.05f}},
                    {3, 0, {0, 0.4f, -0.12f}, {0.1f, 0.06f, 0.06f}},
                    {4, 3, {0, 0, 0.07f}, {0.08f, 0.1f, 0.08f}},
                    {100, 4, {0, -0.06f, 0}, {0.03f, 0.04f, 0.03f}},
                    {61, 0, {0, 0.15f, -0.08f}, bellows},
                    {62, 0, {0, 0.15f, -0.08f}, bellows},
                    {63, 0, {0, 0.39f, -0.135f}, bellows},
                    {64, 0, {0, 0.39f, -0.135f}, bellows}});
}

RwClump PellionSpindle() { return root_block({0.03f, 0.04f, 0.03f}, {0, -0.02f, 0}, kSteel); }

RwClump EndMill() { return root_block({0.012f, 0.04f, 0.012f}, {0, -0.06f, 0}, kOrange); }

RwClump PellionAtc() {
    const RwClump root = root_block({0.12f, 0.02f, 0.12f}, {0, 0.01f, 0}, kDark);
    for (int s = 0; s < 4; ++s)
        part(root, 311 + s, {s % 2 ? 0.03f : -0.03f, 0.02f, s < 2 ? 0.03f : -0.03f}, {0.02f, 0.02f, 0.02f}, {}, kSteel);
    return root;
}

}  // namespace ko3d::resources
