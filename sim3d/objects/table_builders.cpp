// Work tables and the welding table, from profile models or as plain blocks.
#include "sim3d/objects/table_builders.h"

#include <cmath>

#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/object_builders.h"

namespace ko3d {
namespace {

constexpr float kTop = 0.8f;  // height table entry 1: a table top

// Four levelling feet at (+-fx, +-fz), their bottom `bottom` above the frame.
void levelling_feet(float fx, float fz, float bottom, float specular) {
    // Opened while table_top's own clump is still open, so the feet become the first child of the
    // table and the profiles added later follow from child 1 on.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.1f, 0.1f, 0.1f);
    RwSetGeometrySampling(rwSOLID);
    RwSetLightSampling(rwSMOOTH);
    RwSetSurface(0.6f, 0.3f, specular);
    const float corners[4][2] = {{fx, fz}, {fx, -fz}, {-fx, -fz}, {-fx, fz}};
    for (const auto& c : corners) {
        // Translations add up in the current matrix. The reset places each foot from the centre of
        // the table and not from the foot before it.
        RwIdentityCTM();
        RwTranslateCTM(c[0], bottom, c[1]);
        RwCylinder(0.016f, 0.03f, 0.03f, 32);
        RwDisc(0.016f, 0.03f, 32);
        // Counted from the foot's bottom, so the thinner stem starts where the 0.016 high base and
        // its disc end, and finishes at 0.044.
        RwTranslateCTM(0, 0.016f, 0);
        RwCylinder(0.028f, 0.01f, 0.01f, 16);
    }
    RwClumpEnd();
}

// A profile read afresh, placed by a translation, a turn of 90 degrees about
// y when asked, and a scaling, and hung under the parent.
bool add_profile(RwClump parent, const char* model, RwV3d at, bool turned, RwV3d scale) {
    const RwClump profile = ReadModelQuiet(model);
    if (!profile) return false;
    // The matrix is filled with rwREPLACE first, so what it held before does not matter. The two
    // rwPRECONCAT steps make the scaling act first, then the turn, then the translation. A turned
    // rail with scale.x = Y is therefore stretched along its own length and only then laid along
    // z; in another order the stretch would fall on the wrong axis.
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
    if (turned) RwRotateMatrix(m, 0, 1, 0, 90, rwPRECONCAT);
    RwScaleMatrix(m, scale.x, scale.y, scale.z, rwPRECONCAT);
    RwTransformClumpJoint(profile, m, rwREPLACE);
    return RwAddChildToClump(parent, profile) != 0;
}

bool profiles_present() {
    for (const char* model : {"TableProf1Leg.RWX", "TableProf2.RWX"}) {
        const RwClump probe = ReadModelQuiet(model);
        if (!probe) return false;
        // The probe is only a test that the model can be read. add_profile reads its own copy for
        // each place, so this one must be destroyed here.
        RwDestroyClump(probe);
    }
    return true;
}

// The top and lower shelf of a profile table, with its feet; the origin is
// the top surface.
RwClump table_top(const koObjectData& record, float feetSpecular) {
    const float X = record.scale[0], Y = record.scale[1], c = TableShelfCut(X, Y);
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    const Rgb colour = ColorRefToRgb(record.color);
    RwSetColor(colour.r, colour.g, colour.b);
    // No origin vertex is set first, unlike in the other clumps, so these corners are vertices 1
    // to 4 and the shelf's are 5 to 8, as the quads below count them.
    RwVertexExt(X / 2, 0, Y / 2, 0, X);
    RwVertexExt(X / 2, 0, -Y / 2, Y, X);
    RwVertexExt(-X / 2, 0, -Y / 2, Y, 0);
    RwVertexExt(-X / 2, 0, Y / 2, 0, 0);
    const float low = -0.584f;
    // Only the +z edge is cut back. With Y = 0.6 and c = 0.2 the shelf runs from z = -0.3 to 0.1,
    // and the texture depth shrinks with it, to Y - c.
    RwVertexExt(X / 2, low, Y / 2 - c, 0, X);
    RwVertexExt(X / 2, low, -Y / 2, Y - c, X);
    RwVertexExt(-X / 2, low, -Y / 2, Y - c, 0);
    RwVertexExt(-X / 2, low, Y / 2 - c, 0, 0);
    RwQuad(1, 2, 3, 4);
    // The same four corners in reverse order give the top a second face, so it can be seen from
    // below as well.
    RwQuad(4, 3, 2, 1);
    RwQuad(5, 6, 7, 8);
    // The origin is the top surface, so the floor lies at -kTop. A bottom of 0.003 - 0.8 = -0.797
    // leaves the feet 0.003 above it.
    levelling_feet(X / 2 + 0.02f, Y / 2 + 0.02f, 0.003f - kTop, feetSpecular);
    const RwClump top = RwClumpEnd();
    RwModelEnd();
    if (!top) ShowSimMessage(3, kClumpEndMessage);
    return top;
}

void table_profiles(RwClump top, float X, float Y, float c, float legY, RwV3d legScale) {
    // The legs and rails stand 0.02 outside the edges of the top. The front shelf rail alone
    // follows the cut: with Y = 0.6 and c = 0.2 it lies at z = 0.12, while ez is 0.32.
    const float ex = X / 2 + 0.02f, ez = Y / 2 + 0.02f;
    const float corners[4][2] = {{ex, ez}, {ex, -ez}, {-ex, -ez}, {-ex, ez}};
    for (const auto& k : corners) add_profile(top, "TableProf1Leg.RWX", {k[0], legY, k[1]}, false, legScale);
    add_profile(top, "TableProf2.RWX", {0, -0.036f, ez}, false, {X, 1, 1});
    add_profile(top, "TableProf2.RWX", {0, -0.036f, -ez}, false, {X, 1, 1});
    add_profile(top, "TableProf2.RWX", {ex, -0.036f, 0}, true, {Y, 1, 1});
    add_profile(top, "TableProf2.RWX", {-ex, -0.036f, 0}, true, {Y, 1, 1});
    add_profile(top, "TableProf1.RWX", {0, -0.6f, Y / 2 - c + 0.02f}, false, {X, 1, 1});
    add_profile(top, "TableProf1.RWX", {0, -0.6f, -ez}, false, {X, 1, 1});
    add_profile(top, "TableProf1.RWX", {ex, -0.6f, 0}, true, {Y, 1, 1});
    add_profile(top, "TableProf1.RWX", {-ex, -0.6f, 0}, true, {Y, 1, 1});
}

// Four panels around a welding table, hidden until the welding shows them.
RwClump curtain(float minX, float minZ, float height, float centre, float opacity, Rgb colour) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(colour.r, colour.g, colour.b);
    RwSetOpacity(opacity);
    // minX and minZ must be the negative corner of a box centred on the origin, because the
    // opposite panels are placed by changing the sign. A minX of -0.5 puts the side panels at
    // -0.52 and 0.52.
    const float sideX = minX - 0.02f, sideZ = minZ - 0.02f;
    const float panels[4][5] = {{sideX, 0, 0.005f, std::fabs(2 * minZ), 0},
                                {-sideX, 0, 0.005f, std::fabs(2 * minZ), 0},
                                {0, sideZ, std::fabs(2 * minX), 0.005f, 0},
                                {0, -sideZ, std::fabs(2 * minX), 0.005f, 0}};
    for (const auto& p : panels) {
        RwIdentityCTM();
        RwTranslateCTM(p[0], centre, p[1]);
        RwBlock(p[2], height, p[3]);
    }
    const RwClump clump = RwClumpEnd();
    if (clump) {
        // The tag is the handle by which the hidden panels are found again in the finished table.
        RwSetClumpTag(clump, 10);
        RwSetHierarchyState(clump, rwOFF);
    }
    return clump;
}

}  // namespace

// A depth of 0.6 gives a cut of 0.2, and 0.9 gives 0.3. The result steps at 0.8, from just under
// 0.267 to 0.3. A width or depth of 0.2 or less leaves the shelf uncut.
float TableShelfCut(float width, float depth) {
    if (width <= 0.2f || depth <= 0.2f) return 0;
    return depth < 0.8f ? depth / 3 : 0.3f;
}

// The height comes from the level in the type's row, or level 1 when there is no row, and y is not
// used for it. The geometry hangs below the top surface, so the table reaches the floor only when
// it is placed at kTop.
RwClump BuildTable(SimWindowContext& context, float x, float y, float z, float rotation) {
    if (!profiles_present()) return BuildSimpleTable(context, x, y, z, rotation);
    const koObjectData& record = context.pendingObject;
    const RwClump top = table_top(record, 0.1f);
    if (!top) return 0;
    const float X = record.scale[0], Y = record.scale[1];
    table_profiles(top, X, Y, TableShelfCut(X, Y), 0.004f - kTop, {1, 1, 1});
    const ObjectTypeEntry* row = PendingRow(context);
    PlaceClump(context, top, x, HeightOfLevel(row ? row->level : 1), z, rotation);
    return top;
}

RwClump BuildWeldTable(SimWindowContext& context, float x, float y, float z, float rotation) {
    if (!profiles_present()) return BuildSimpleWeldTable(context, x, y, z, rotation);
    const koObjectData& record = context.pendingObject;
    const RwClump top = table_top(record, 0.2f);
    if (!top) return 0;
    const float X = record.scale[0], Y = record.scale[1];
    // The legs are the same profile as in BuildTable, stretched 2.2 times in height. The four
    // rails added next form a ring 0.89 above the top.
    table_profiles(top, X, Y, TableShelfCut(X, Y), -kTop - 0.04f, {1, 2.2f, 1});
    const float ex = X / 2 + 0.02f, ez = Y / 2 + 0.02f;
    add_profile(top, "TableProf1.RWX", {0, 0.89f, ez}, false, {X, 1, 1});
    add_profile(top, "TableProf1.RWX", {0, 0.89f, -ez}, false, {X, 1, 1});
    add_profile(top, "TableProf1.RWX", {ex, 0.89f, 0}, true, {Y, 1, 1});
    add_profile(top, "TableProf1.RWX", {-ex, 0.89f, 0}, true, {Y, 1, 1});
    const ObjectTypeEntry* row = PendingRow(context);
    PlaceClump(context, top, x, HeightOfLevel(row ? row->level : 1), z, rotation);
    RwV3d min, max;
    RwGetClumpBBox(top, &min, &max);
    // The centre of 0.435 is half the height of 0.87, so the panels start level with the table
    // top.
    if (const RwClump panels = curtain(min.x, min.z, 0.87f, 0.435f, 0.5f, {0.4f, 0.4f, 0.4f}))
        RwAddChildToClump(top, panels);
    return top;
}

namespace {

// Height is neither scaled nor moved, because the simple tables are built at full height from the
// floor up. Only the unit width and depth are stretched, before the turn, so X and Y keep to the
// table's own axes.
void place_scaled(SimWindowContext& context, RwClump clump, float x, float z, float rotation, float X, float Y) {
    const RwMatrix m = WorkMatrix(context);
    RwTranslateMatrix(m, x, 0, z, rwREPLACE);
    RwRotateMatrix(m, 0, 1, 0, rotation, rwPRECONCAT);
    RwScaleMatrix(m, X, 1, Y, rwPRECONCAT);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

}  // namespace

RwClump BuildSimpleTable(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    // The legs end under the 0.05 thick top, at 0.75. Blocks are centred on their position, which
    // is why they are lifted by leg / 2.
    const float leg = kTop - 0.05f;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.4f, 0.4f, 0.4f);
    for (float lx : {0.45f, -0.45f}) {
        for (float lz : {0.45f, -0.45f}) {
            RwIdentityCTM();
            RwTranslateCTM(lx, leg / 2, lz);
            RwBlock(0.03f, leg, 0.03f);
        }
    }
    RwIdentityCTM();
    RwSetColor(0.6f, 0.6f, 0.6f);
    RwTranslateCTM(0, 0.175f, 0);
    RwBlock(0.9f, 0.03f, 0.9f);
    RwIdentityCTM();
    const Rgb c = ColorRefToRgb(record.color);
    RwSetColor(c.r, c.g, c.b);
    RwTranslateCTM(0, kTop - 0.025f, 0);
    RwBlock(1, 0.05f, 1);
    const RwClump table = RwClumpEnd();
    if (!table) {
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    place_scaled(context, table, x, z, rotation, record.scale[0], record.scale[1]);
    return table;
}

RwClump BuildSimpleWeldTable(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    const Rgb c = ColorRefToRgb(record.color);
    RwSetColor(c.r, c.g, c.b);
    RwTranslateCTM(0, kTop - 0.025f, 0);
    RwBlock(1, 0.05f, 1);
    const RwClump top = RwClumpEnd();
    if (!top) {
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    // The top is placed before the frame exists. The frame and curtain below are measured in the
    // unscaled table and take the size from their parent.
    place_scaled(context, top, x, z, rotation, record.scale[0], record.scale[1]);
    RwV3d min, max;
    RwGetClumpBBox(top, &min, &max);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.9f, 0.9f, 0.9f);
    // For the unit top min is -0.5, so the 0.04 thick posts stand at -0.48 and 0.48, flush with
    // its edges. The rails are 2 * 0.46 = 0.92 long and just fill the gap between them.
    const float px = min.x + 0.02f, pz = min.z + 0.02f;
    for (float sx : {px, -px}) {
        for (float sz : {pz, -pz}) {
            RwIdentityCTM();
            RwTranslateCTM(sx, 0, sz);
            RwBlock(0.04f, 1.8f, 0.04f);
        }
    }
    for (float sz : {pz, -pz}) {
        RwIdentityCTM();
        RwTranslateCTM(0, 0.88f, sz);
        RwBlock(std::fabs(2 * (min.x + 0.04f)), 0.04f, 0.04f);
    }
    for (float sx : {px, -px}) {
        RwIdentityCTM();
        RwTranslateCTM(sx, 0.88f, 0);
        RwBlock(0.04f, 0.04f, std::fabs(2 * (min.z + 0.04f)));
    }
    // The frame and the curtain stand 0.9 above the top's origin and take its
    // scaling, as children of the top.
    if (const RwClump frame = RwClumpEnd()) {
        // The posts are 1.8 high and centred on the frame's origin, so lifting it by 0.9 makes
        // them run from the floor to 1.8.
        SetJointTranslation(frame, 0, 0.9f, 0);
        RwAddChildToClump(top, frame);
    }
    // The panels are centred at 0.9 + 0.38 = 1.28 and 0.96 high. They run from the table top at
    // 0.8 to 1.76, the underside of the rails.
    if (const RwClump panels = curtain(min.x + 0.0225f, min.z + 0.02f, 0.96f, 0.38f, 0.5f, {0, 0, 1})) {
        SetJointTranslation(panels, 0, 0.9f, 0);
        RwAddChildToClump(top, panels);
    }
    return top;
}

}  // namespace ko3d
