// The shelf rack, buffers, experiment table, digital input/output panel,
// gantry and linear slide base.
#include <string>

#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/file_builders.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/table_builders.h"

namespace ko3d {
namespace {

// A type without a catalogue row counts as level 1.
int level_of(SimWindowContext& context) {
    const ObjectTypeEntry* row = PendingRow(context);
    return row ? row->level : 1;
}

// Replaces the clump's joint with its standing place, taking the height from the record and the
// level and not from the caller. A 0 passes straight through, so builders can hand over the result
// of ending a clump unchecked.
RwClump leveled(SimWindowContext& context, RwClump clump, float x, float z, float rotation) {
    if (clump) PlaceClump(context, clump, x, LeveledHeight(context.pendingObject, level_of(context)), z, rotation);
    return clump;
}

// The CTM is reset first, so each position is measured from the clump's origin and not from the
// previous block. The block is centred there: y = 0.03 with height 0.06 reaches from 0 to 0.06.
// The translation stays in the CTM afterwards.
void block_at(float x, float y, float z, float w, float h, float d) {
    RwIdentityCTM();
    RwTranslateCTM(x, y, z);
    RwBlock(w, h, d);
}

}  // namespace

// A rack wider or taller than any cell's floor comes from a corrupt record.
// Its model grows with columns times levels: a scene file that asked for
// millions of shelves never finished loading.
constexpr int kMostShelfColumns = 100, kMostShelfLevels = 100;

RwClump BuildShelfRack(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const int n = record.capacity, m = record.digitalInput;
    // The check comes before RwClumpBegin, so returning here leaves no clump open.
    if (n < 1 || m < 1 || n > kMostShelfColumns || m > kMostShelfLevels) return 0;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    RwSetSurface(0.1f, 0.2f, 0.2f);
    // For m = 3 the walls are 4 * 0.12 = 0.48 high, and half of that, 0.24, is the height of their
    // centres.
    const float wallHeight = static_cast<float>(m + 1) * 0.12f;
    // n columns need n + 1 walls, so the last pass sets a wall and leaves before the boards. The
    // step of 0.238 is one board of 0.22 plus one wall of 0.018.
    for (int i = 0; i <= n; ++i) {
        const float wallX = 0.238f * static_cast<float>(i);
        block_at(wallX, static_cast<float>(m + 1) * 0.06f, 0, 0.018f, wallHeight, 0.18f);
        if (i == n) break;
        // Each column gets m + 1 boards, the lowest lying on the floor: for m = 3 their centres
        // are at 0.009, 0.147, 0.285 and 0.423.
        for (int j = 0; j <= m; ++j)
            block_at(wallX + 0.119f, 0.009f + 0.138f * static_cast<float>(j), 0, 0.22f, 0.018f, 0.18f);
    }
    return leveled(context, EndClumpReported(), x, z, rotation);
}

RwClump BuildBuffer(SimWindowContext& context, float x, float, float z, float rotation) {
    const std::string_view type = context.pendingObject.type;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    RwSetSurface(0.1f, 0.2f, 0.2f);
    block_at(0, 0.03f, 0, 0.22f, 0.06f, 0.18f);
    // The double types get a second block 0.23 further along x, which leaves a gap of 0.01 between
    // the two.
    if (type == "2BUFFER" || type == "M2AS") block_at(0.23f, 0.03f, 0, 0.22f, 0.06f, 0.18f);
    return leveled(context, EndClumpReported(), x, z, rotation);
}

RwClump BuildExTable(SimWindowContext& context, float x, float, float z, float rotation) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 0.5f, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    block_at(0, 0.042f, 0, 0.318f, 0.084f, 0.178f);
    RwIdentityCTM();
    RwSetColor(1, 1, 1);
    RwSetSurface(0.2f, 0, 0);
    const float holes[5][2] = {
        {0.121f, 0.039f}, {0.059f, -0.054f}, {-0.061f, -0.054f}, {-0.124f, 0.034f}, {-0.054f, 0.054f}};
    for (const auto& h : holes) {
        RwIdentityCTM();
        RwTranslateCTM(h[0], 0, h[1]);
        // The discs lie 0.002 above the table's top at 0.084; at the same height the two surfaces
        // would fight for the same pixels.
        RwDisc(0.084f + 0.002f, 0.016f, 20);
    }
    RwIdentityCTM();
    // Set before the inner RwClumpBegin, so that it places the lamp as a whole on the table's top.
    RwTranslateCTM(0.041f, 0.084f, 0.054f);
    RwClumpBegin();  // the lamp the digital outputs switch
    RwSetTag(1);
    RwSetColor(1, 0, 0);
    RwSetLightSampling(rwSMOOTH);
    RwSetSurface(0.2f, 0.3f, 0.2f);
    RwCylinder(0.015f, 0.01f, 0.01f, 20);
    RwDisc(0.015f, 0.01f, 20);
    if (!RwClumpEnd()) {
        // The outer clump is still open when the inner one fails and has to be ended before
        // leaving, or the next builder would start inside it.
        RwClumpEnd();
        return 0;
    }
    return leveled(context, RwClumpEnd(), x, z, rotation);
}

RwClump BuildDigitalIoPanel(SimWindowContext& context, float x, float, float z, float rotation) {
    koObjectData& record = context.pendingObject;
    const int n = record.capacity;
    if (n != 8 && n != 16) {
        ShowSimMessage(5, "The N parameter for DIGITALIO can be 8 or 16 only.");
        return 0;
    }
    // Only cell simulation uses the controller id. A wrong one is reported, replaced by 1 in the
    // record itself, and the panel is still built.
    if (CurrentSimMode() == kModeCellSimulation && (record.digitalInput < 1 || record.digitalInput > 25)) {
        ShowSimMessage(5, "The M parameter for DIGITALIO is not a valid controller ID.");
        record.digitalInput = 1;
    }
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    RwSetSurface(0.3f, 0.3f, 0.2f);
    block_at(0, 0.04f, 0, 0.4f, 0.08f, 0.3f);
    // The box is ended before the lamps are made, so each lamp is a clump of its own that is added
    // as a child and can be switched separately.
    const RwClump box = RwClumpEnd();
    if (!box) return 0;
    // The face picture: the library's third polygon of the box.
    if (const RwPolygon face = RwGetClumpPolygon(box, 2)) {
        // Without the picture the panel is still built, with a plain face.
        if (const RwTexture picture = RwReadTexture("dio.bmp")) {
            RwSetPolygonTexture(face, picture);
            const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) RwSetPolygonUV(face, k, uv[k][0], uv[k][1]);
            RwSetPolygonTextureMode(face, rwTEXTUREREPEAT);
        }
    }
    // Each of the two rows gets n lamps, and the sign of rowZ tells the hook which row a lamp
    // belongs to.
    for (float rowZ : {-0.07f, 0.07f}) {
        for (int i = 0; i < n; ++i) {
            const int column = i % 8;
            // The extra 0.03 splits each line into two groups of four: columns 0 to 3 run from
            // -0.16 to -0.04 and columns 4 to 7 from 0.03 to 0.15.
            const float lx = -0.16f + 0.04f * static_cast<float>(column) + (column > 3 ? 0.03f : 0.0f);
            const float lz = rowZ + (i > 7 ? 0.04f : 0.0f);
            RwClumpBegin();
            RwSetSurface(0.2f, 0, 0);
            RwSetColor(0, 1, 0);
            // The lamps lie at 0.081, just above the box's top at 0.08, so that they are not
            // hidden in it.
            const int a = RwVertex(lx - 0.009f, 0.081f, lz - 0.006f), b = RwVertex(lx - 0.009f, 0.081f, lz + 0.006f),
                      c = RwVertex(lx + 0.009f, 0.081f, lz + 0.006f), d = RwVertex(lx + 0.009f, 0.081f, lz - 0.006f);
            RwQuad(a, b, c, d);
            const RwClump lamp = RwClumpEnd();
            if (!lamp) continue;
            RwAddChildToClump(box, lamp);
            if (CurrentSimMode() == kModeCellSimulation && object_hooks().bindPanelLamp)
                object_hooks().bindPanelLamp(context, record.digitalInput, rowZ > 0, i, lamp);
        }
    }
    return leveled(context, box, x, z, rotation);
}

RwClump BuildGantry(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const float X = record.scale[0], Y = record.scale[1];
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    RwSetSurface(0.2f, 0.2f, 0.2f);
    // X is the clear width between the posts. With X = 1 and Y = 1 they are centred at 0.55 and
    // -0.55 and are 0.1 wide, so their inner faces are at 0.5 and -0.5.
    for (float side : {1.0f, -1.0f}) block_at(side * (X / 2 + Y / 20), Y / 2, 0, Y / 10, Y, Y / 10);
    // Two beams lie side by side on the posts, X + Y / 5 long to reach the outer faces. Their
    // centres at Y / 30 and thickness of Y / 30 leave a gap of Y / 30, just the rod's thickness.
    for (float side : {1.0f, -1.0f}) block_at(0, Y + X / 20, side * Y / 30, X + Y / 5, X / 10, Y / 30);
    const RwClump frame = RwClumpEnd();
    if (!frame) return 0;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0, 0, 1);
    RwSetSurface(0.3f, 0.5f, 0.2f);
    // The rod is as long as the posts are high and sits 0.05 higher, so its lower end hangs 0.05
    // above the floor.
    block_at(0, Y / 2 + 0.05f, 0, Y / 30, Y, Y / 30);
    const RwClump rod = RwClumpEnd();
    const RwClump gripper = ReadModelQuiet("GRIPPER.RWX");
    if (!rod || !gripper) {
        RwDestroyClump(frame);
        if (rod) RwDestroyClump(rod);
        if (!gripper) ShowSimMessage(5, "Cannot read GRIPPER.RWX");
        return 0;
    }
    RwSetClumpTag(gripper, 2);
    RwAddChildToClump(rod, gripper);
    RwAddChildToClump(frame, rod);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwIncludeGeometry(frame);
    const RwClump clump = RwClumpEnd();
    if (!clump) {
        // The rod and gripper are children of the frame by now and go with it.
        RwDestroyClump(frame);
        return 0;
    }
    return leveled(context, clump, x, z, rotation);
}

RwClump BuildSlideBase(SimWindowContext& context, float x, float y, float z, float rotation) {
    const ObjectTypeEntry* row = PendingRow(context);
    if (!row) return 0;
    const RwClump model = ReadModelQuiet(row->modelFile);
    // Without the catalogue's model the base is built from a plain block instead; that builder
    // sets tags of its own.
    if (!model) return BuildSimpleSlideBase(context, x, y, z, rotation);
    koObjectData& record = context.pendingObject;
    KinematicsEntry* kin = FindKinematicsRow("LSB");
    // These tags are written into the kinematics row itself, so later lookups through the LSB row
    // see them. Slot 2 is used again below to find the carriage.
    kin->PartTag[0] = 50;
    kin->PartTag[2] = 51;
    const RwClump rail = RwFindTaggedClump(model, 52), end1 = RwFindTaggedClump(model, 53),
                  end2 = RwFindTaggedClump(model, 54);
    if (!rail || !end1 || !end2) {
        RwDestroyClump(model);
        ShowSimMessage(5, "Cannot read script %s", {row->modelFile});
        return 0;
    }
    // The rail is 0.16 longer than the travel at each end. A slideLength of 1 gives 1.32, with the
    // end pieces at 0.66 and -0.66.
    const float length = record.slideLength + 0.32f;
    const RwMatrix m = RwScratchMatrix();
    RwScaleMatrix(m, length, 1, 1, rwREPLACE);
    RwTransformClumpJoint(rail, m, rwREPLACE);
    SetJointTranslation(end1, -length / 2, 0, 0);
    SetJointTranslation(end2, length / 2, 0, 0);
    const RwClump slide = WrapModel(model, kClumpEndMessage);
    if (!slide) return 0;
    // This has to come before the height change below: leveled() replaces the joint, while the
    // lift is combined with it.
    leveled(context, slide, x, z, rotation);
    float h = record.scale[1];
    if (IsProductionLineMode(CurrentSimMode())) {
        ObjectTypeRow(record.typeIndex)->connectPoint[1] = 0.0075f;
        // With h at 0.095 the offset 0.095 - h of the holder below becomes 0.
        h = 0.095f;
    } else {
        if (const RwClump carriage = RwFindTaggedClump(model, kin->PartTag[2]))
            SetJointTranslation(carriage, -record.slideLength / 2, 0, 0);
        // Lifts the base by what its height exceeds 0.095: h = 0.195 raises it by 0.1. The
        // carriage starts at the negative end of the travel in this branch.
        RwTranslateMatrix(m, 0, h - 0.095f, 0, rwREPLACE);
        RwTransformClumpJoint(slide, m, rwPRECONCAT);
    }
    RwClumpBegin();
    RwVertex(0, 0, 0);
    if (const RwClump holder = RwClumpEnd()) {
        // The holder goes down by the amount the slide was lifted, so its origin stays at the
        // unlifted level.
        RwTranslateMatrix(m, 0, 0.095f - h, 0, rwREPLACE);
        RwTransformClumpJoint(holder, m, rwPRECONCAT);
        RwAddChildToClump(slide, holder);
    }
    BuildSlideTable(context, slide, h);
    return slide;
}

RwClump BuildSimpleSlideBase(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const float L = record.slideLength, s = record.scale[1];
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 1, 1);
    RwSetSurface(0.1f, 0.2f, 0.2f);
    block_at(0, s / 2, 0, L + 0.3f, s, 0.12f);
    const RwClump block = RwClumpEnd();
    if (!block) {
        ShowSimMessage(3, "CREATEOBJ_LSB Error: RwClumpEnd is NULL !");
        return 0;
    }
    const RwClump carriage = ReadModelQuiet("JIG.RWX");
    if (!carriage) {
        RwDestroyClump(block);
        ShowSimMessage(5, "Cannot read JIG.RWX");
        return 0;
    }
    const bool cell = CurrentSimMode() == kModeKelvast || CurrentSimMode() == kModeCellSimulation;
    // In the cell modes the carriage starts at the negative end of the travel, otherwise in the
    // middle. It rests 0.001 above the block's top at s.
    SetJointTranslation(carriage, cell ? -L / 2 : 0, s + 0.001f, 0);
    RwAddChildToClump(block, carriage);
    RwSetClumpTag(block, 5);
    RwSetClumpTag(carriage, 1);
    // The root has no shape of its own. It takes the placement, so the block below it keeps its
    // own joint.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump root = EndClumpReported();
    if (!root) {
        // The carriage is already a child of the block and is destroyed with it.
        RwDestroyClump(block);
        return 0;
    }
    RwAddChildToClump(root, block);
    return leveled(context, root, x, z, rotation);
}

void BuildSlideTable(SimWindowContext& context, RwClump slide, float h) {
    const koObjectData& record = context.pendingObject;
    // A digitalInput of 0 means a slide base without a table.
    if (record.digitalInput == 0) return;
    const float T = LeveledHeight(record, level_of(context));
    const float L = record.slideLength;
    // With T = 0.8 and h = 0.095, legScale is 0.672, legY is -0.336 and crossY is -0.712. For a
    // profile of unit length the leg then reaches from 0 down to -0.672; in general its top is at
    // h - 0.095.
    const float legScale = T - 0.095f + h - 0.128f;
    const float legY = -(T / 2 + 0.0475f - h / 2 - 0.064f);
    const float crossY = legY - legScale / 2 - 0.04f;
    const RwMatrix m = RwScratchMatrix();
    // Both legs are shifted by 0.04 along x: L = 1 puts them at 0.54 and -0.46.
    for (float legX : {L / 2 + 0.04f, 0.04f - L / 2}) {
        if (const RwClump leg = ReadModelQuiet("LsbTableProf.RWX")) {
            RwTranslateMatrix(m, legX, legY, 0, rwREPLACE);
            // The PRECONCAT steps act in reverse order: the profile is stretched along its own x
            // first, then turned upright, then moved to its place. Scaling after the turn would
            // stretch the wrong axis.
            RwRotateMatrix(m, 0, 0, 1, 90, rwPRECONCAT);
            RwScaleMatrix(m, legScale, 1, 1, rwPRECONCAT);
            RwTransformClumpJoint(leg, m, rwREPLACE);
            for (int tag : {72, 73}) {
                // The leg does without the parts tagged 72 and 73; the cross piece below keeps
                // them as its ends.
                if (const RwClump part = RwFindTaggedClump(leg, tag)) RwDestroyClump(part);
            }
            RwAddChildToClump(slide, leg);
        }
        // The file is read a second time because the leg's copy has lost its end parts. If it
        // cannot be read, only this piece is left out.
        if (const RwClump cross = ReadModelQuiet("LsbTableProf.RWX")) {
            RwTranslateMatrix(m, legX, crossY, 0, rwREPLACE);
            // The turn about z acts first and takes the profile's x onto y, then this one takes y
            // onto z, so the piece lies across the slide.
            RwRotateMatrix(m, 1, 0, 0, 90, rwPRECONCAT);
            RwRotateMatrix(m, 0, 0, 1, 90, rwPRECONCAT);
            RwScaleMatrix(m, 0.44f, 1, 1, rwPRECONCAT);
            RwScaleMatrix(m, 1, 1, 0.6666f, rwPRECONCAT);
            RwTransformClumpJoint(cross, m, rwREPLACE);
            // The ends are moved in the profile's own frame, before its scale of 0.44, so 0.5 here
            // comes to 0.22 from the middle.
            if (const RwClump a = RwFindTaggedClump(cross, 72)) SetJointTranslation(a, -0.5f, 0, 0);
            if (const RwClump b = RwFindTaggedClump(cross, 73)) SetJointTranslation(b, 0.5f, 0, 0);
            RwAddChildToClump(slide, cross);
        }
    }
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(0.1f, 0.1f, 0.1f);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    // This works out to L / 2: for L = 1 it is 0.48 + 0.02 = 0.5. The four feet stand at plus and
    // minus this x and 0.18 in z.
    const float fx = (L - 0.04f) / 2 + 0.02f;
    for (float sx : {fx, -fx}) {
        for (float sz : {0.18f, -0.18f}) {
            RwIdentityCTM();
            RwTranslateCTM(sx, crossY - 0.125f, sz);
            RwCylinder(0.016f, 0.03f, 0.03f, 32);
            RwDisc(0.016f, 0.03f, 32);
        }
    }
    // The feet are one clump; if it cannot be ended, the table stays without them.
    if (const RwClump feet = RwClumpEnd()) RwAddChildToClump(slide, feet);
}

}  // namespace ko3d
