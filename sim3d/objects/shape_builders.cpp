// Parts, texts, the sensor and the gravity feeder, drawn from the record's
// measures with the modelling primitives.
#include <cmath>
#include <cstdio>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/char_width.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/objects/object_builders.h"

namespace ko3d {
namespace {

// The small lift that keeps a part's bottom off the surface it rests on.
constexpr float kRestLift = 0.0001f;

// Passes a 0 clump through unplaced, so the builders can hand over the result of EndClumpReported
// without a check of their own.
RwClump place(SimWindowContext& context, RwClump clump, float x, float h, float z, float rotation) {
    if (clump) PlaceClump(context, clump, x, h, z, rotation);
    return clump;
}

// A cylinder along the frame's +y from 0 to h with its two end discs; the
// side smooth, the ends flat.
void closed_cylinder(float h, float r, int sides) {
    RwSetLightSampling(rwFLAT);
    // The lower disc takes a negative radius to face down and the upper one a positive radius to
    // face up, so both ends look outward.
    RwDisc(0, -r, sides);
    RwDisc(h, r, sides);
    RwSetLightSampling(rwSMOOTH);
    RwCylinder(h, r, r, sides);
}

}  // namespace

RwClump BuildBall(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    // scale[0] is the diameter. For 0.04 the radius is 0.02 and the centre lies at 0.0201, which
    // leaves the clump's origin at the point where the ball rests.
    const float r = record.scale[0] / 2;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    ApplyRecordAppearance(record);
    RwTranslateCTM(0, r + kRestLift, 0);
    RwSphere(r, 16);
    return place(context, EndClumpReported(), x, y, z, rotation);
}

RwClump BuildBox(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    ApplyRecordAppearance(record);
    // The block is centred on the current origin, so it is raised by half its height: with a
    // scale[1] of 0.05 the centre is at 0.0251 and the bottom at 0.0001.
    RwTranslateCTM(0, record.scale[1] / 2 + kRestLift, 0);
    RwBlock(record.scale[0], record.scale[1], record.scale[2]);
    return place(context, EndClumpReported(), x, y, z, rotation);
}

RwClump BuildCylinder(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const float r = record.scale[0] / 2, h = record.scale[1];
    RwClumpBegin();
    RwVertex(0, 0, 0);
    ApplyRecordAppearance(record);
    RwTranslateCTM(0, kRestLift, 0);
    if (std::string_view(record.type) == "HCYLINDER") {
        // Lying on its side: the axis along z at the height of the radius.
        RwTranslateCTM(0, r, h / 2);
        // The turn lays the cylinder's +y along -z. Starting from the shift of h / 2, it therefore
        // runs back to -h / 2 and is centred on the origin: for h 0.1 from z 0.05 to -0.05.
        RwRotateCTM(1, 0, 0, -90);
    }
    closed_cylinder(h, r, 20);
    return place(context, EndClumpReported(), x, y, z, rotation);
}

RwClump BuildWeldPlate(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const float sx = record.scale[0], sy = record.scale[1], sz = record.scale[2];
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    const Rgb c = ColorRefToRgb(record.color);
    RwSetColor(c.r, c.g, c.b);
    RwTranslateCTM(0, sy / 2 + kRestLift, 0);
    RwBlock(sx, sy, sz);
    const RwClump clump = EndClumpReported();
    // The points below are added to a finished clump, so a failed one has to end the build here.
    if (!clump) return 0;
    // Reference points of the welding process, at the plate's mid-height.
    const float mid = sy / 2 + kRestLift;
    // The four corners in turn, then the centre. A plate of 0.1 x 0.01 x 0.06 gets its first point
    // at (-0.05, 0.0051, 0.03).
    const float corners[5][2] = {{-sx / 2, sz / 2}, {-sx / 2, -sz / 2}, {sx / 2, -sz / 2}, {sx / 2, sz / 2}, {0, 0}};
    for (const auto& p : corners) RwAddVertexToClump(clump, p[0], mid, p[1]);
    return place(context, clump, x, y, z, rotation);
}

RwClump BuildTextSprite(SimWindowContext& context, float x, float, float z, float) {
    koObjectData& record = context.pendingObject;
    const ObjectTypeEntry* row = PendingRow(context);
    const std::string bitmap = std::string(record.name) + ".BMP";
    // The record's name chooses the file, so it is checked before anything is opened; a refused
    // name gives the same message as a bitmap that cannot be read.
    const RwTexture texture = IsPlainFileName(bitmap) ? RwReadTexture(bitmap.c_str()) : 0;
    if (!texture) {
        ShowSimMessage(4, "IDS_CREATOBJErrorBitmapForTextCannotBeRead %s", {bitmap});
        return 0;
    }
    const RwClump sprite = RwCreateSpriteClump(texture, 1.0f);
    if (!sprite) {
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    const RwMatrix m = WorkMatrix(context);
    // The height comes from the type's level, with level 2 when the type has no row; the y and
    // rotation arguments are not used.
    RwTranslateMatrix(m, x, HeightOfLevel(row ? row->level : 2), z, rwREPLACE);
    RwScaleMatrix(m, 0.6f, 0.3f, 1.0f, rwPRECONCAT);
    RwTransformClumpJoint(sprite, m, rwREPLACE);
    // Changes the pending record itself, so the external number it was staged with is lost once
    // the sprite is built.
    record.extId = 0;
    return sprite;
}

// Several record fields have another meaning for a text: approachVertex chooses the solid
// characters, material the opacity, scale the axis of the rotation, and capacity the size when
// digitalInput is 1.
RwClump BuildText3D(SimWindowContext& context, float x, float y, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const bool solid = static_cast<std::int16_t>(record.approachVertex) != 0;
    const std::string text = record.name;
    RwClumpBegin();
    // The root starts without geometry and collects one child per character. An empty name runs no
    // loop and returns this bare root.
    const RwClump root = RwClumpEnd();
    if (!root) return 0;
    float advance = 0;
    for (unsigned char ch : text) {
        const std::string path = CharacterModelPath(ch, solid);
        // Only the resource folder's own character folders: the name is the
        // record's, so a separator inside it must not choose the folder.
        const RwClump character = IsPlainFileName(text) ? RwReadShape(path.c_str()) : 0;
        const float width = character ? ReadCharWidth(path) : -1;
        // A character without a model or a width fails the whole text. Its own clump is not yet
        // below the root and is destroyed separately; the characters already added go with the
        // root.
        if (!character || width < 0) {
            if (character) RwDestroyClump(character);
            RwDestroyClump(root);
            return 0;
        }
        const Rgb c = ColorRefToRgb(record.color);
        // The callbacks capture nothing, so the colour and opacity reach them through the data
        // pointer. A material of 0 makes the text partly see-through at 0.7.
        struct Look {
            Rgb c;
            float opacity;
        } look{c, record.material != 0 ? 1.0f : 0.7f};
        // The outer walk visits the clumps of the character's tree and the inner one the polygons
        // of a single clump, so both are needed to colour nested parts.
        RwForAllClumpsInHierarchy(
            character,
            [](RwClump part, void* data) {
                RwForAllPolygonsInClump(
                    part,
                    [](RwPolygon p, void* d) {
                        const Look& l = *static_cast<const Look*>(d);
                        RwSetPolygonSurfaceValue(p, 0.6f);
                        RwSetPolygonColor(p, l.c.r, l.c.g, l.c.b);
                        RwSetPolygonOpacity(p, l.opacity);
                        return 1;
                    },
                    data);
                return 1;
            },
            &look);
        // The widths add up along x: after characters of 0.05 and 0.04 the third one starts at
        // 0.09.
        SetJointTranslation(character, advance, 0, 0);
        RwAddChildToClump(root, character);
        advance += width;
    }
    const RwMatrix m = WorkMatrix(context);
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    // An all-zero axis has no direction to turn about, so the rotation is then left out.
    if (record.scale[0] != 0 || record.scale[1] != 0 || record.scale[2] != 0)
        RwRotateMatrix(m, record.scale[0], record.scale[1], record.scale[2], rotation, rwPRECONCAT);
    const float s = static_cast<std::int16_t>(record.digitalInput) == 1 ? static_cast<float>(record.capacity) : 1.0f;
    // Placed before the rotation and translation, the scale enlarges the text about its own origin
    // and does not touch the position.
    RwScaleMatrix(m, s, s, s, rwPRECONCAT);
    RwTransformClumpJoint(root, m, rwPOSTCONCAT);
    return root;
}

RwClump BuildSensor(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const ObjectTypeEntry* row = PendingRow(context);
    const float w = record.scale[0] == 0 ? 0.2f : record.scale[0];
    // The top of the post, where the head's axis lies: with the default w of 0.2 the post runs
    // from 0.0025 to 0.2025.
    const float axis = w + 0.0025f;
    RwClumpBegin();
    RwSetTag(1);
    RwVertex(0, 0, 0);
    RwSetOpacity(1);
    RwSetSurface(0.15f, 0.3f, 0.3f);
    RwSetColor(1, 1, 1);
    RwSetGeometrySampling(rwSOLID);
    RwTranslateCTM(0, 0.0025f, 0);
    RwBlock(0.02f, 0.005f, 0.02f);
    RwIdentityCTM();
    RwTranslateCTM(0, w / 2 + 0.0025f, 0);
    RwBlock(0.01f, w, 0.01f);
    RwIdentityCTM();
    // The head: a cylinder along +z at the top of the post.
    RwTranslateCTM(0, axis, 0);
    RwClumpBegin();
    RwSetTag(2);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    // With the turn that follows, the head runs from z -0.01 to 0.045. The cone at 0.045 and the
    // rear piece from -0.025 to -0.01 meet its two ends, so these numbers have to change together.
    RwTranslateCTM(0, 0, -0.01f);
    RwRotateCTM(1, 0, 0, 90);
    // A colour of -1 means none was chosen: the side becomes grey and the colour is set back to
    // white for the end discs. Otherwise the discs take the record's colour as well.
    if (record.color == -1) {
        RwSetColor(0.5f, 0.5f, 0.5f);
        RwCylinder(0.055f, 0.018f, 0.018f, 20);
        RwSetColor(1, 1, 1);
    } else {
        const Rgb c = ColorRefToRgb(record.color);
        RwSetColor(c.r, c.g, c.b);
        RwCylinder(0.055f, 0.018f, 0.018f, 20);
    }
    RwDisc(0, -0.018f, 20);
    RwDisc(0.055f, 0.018f, 20);
    // Clears the head's shift and turn, so that the clumps below are measured from the head's own
    // origin.
    RwIdentityCTM();
    if (CurrentSimMode() == kModeKelvast) {
        RwClumpBegin();
        RwSetTag(3);
        RwSetOpacity(1);
        RwSetSurface(0.4f, 0.45f, 0.4f);
        RwSetColor(0, 1, 0);
        RwSetGeometrySampling(rwWIREFRAME);
        RwTranslateCTM(0, 0, 0.045f);
        RwRotateCTM(1, 0, 0, 90);
        RwCylinder(0.1f, 0.014f, 0.03f, 8);
        RwDisc(0.1f, 0.03f, 8);
        RwClumpEnd();
    }
    // An untagged clump holds the two marks of the ray, at z 0.02 and 0.145, so they lie 0.125
    // apart on the head's axis.
    RwClumpBegin();  // the ray the sensor sees along
    RwClumpBegin();
    RwSetTag(4);
    RwSetOpacity(1);
    RwSetColor(0, 1, 0);
    RwTranslateCTM(0, 0, 0.02f);
    RwBlock(0.01f, 0.01f, 0.01f);
    RwClumpEnd();
    RwClumpBegin();
    RwSetTag(5);
    RwSetOpacity(1);
    RwSetColor(1, 0, 0);
    RwTranslateCTM(0, 0, 0.145f);
    RwBlock(0.0005f, 0.0005f, 0.0005f);
    RwClumpEnd();
    RwClumpEnd();
    RwClumpBegin();
    RwSetTag(6);
    RwSetOpacity(1);
    RwSetLightSampling(rwSMOOTH);
    RwSetSurface(0.2f, 0.6f, 0.4f);
    RwSetColor(0.8f, 0.8f, 0);
    RwTranslateCTM(0, 0, -0.025f);
    RwRotateCTM(1, 0, 0, 90);
    RwCylinder(0.015f, 0.01f, 0.01f, 20);
    RwDisc(0, -0.01f, 20);
    RwClumpEnd();
    // This closes the head. If that fails the outer clump is still open and must be closed too
    // before leaving, or later drawing would go into it.
    if (!RwClumpEnd()) {
        RwClumpEnd();
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    const RwClump sensor = place(context, EndClumpReported(), x, HeightOfLevel(row ? row->level : 1), z, rotation);
    // The camera is added only after the sensor is finished and placed, and only in the cell
    // simulation with a hook installed.
    if (sensor && CurrentSimMode() == kModeCellSimulation && object_hooks().addSensorCamera)
        object_hooks().addSensorCamera(context, sensor);
    return sensor;
}

RwClump BuildGravityFeeder(SimWindowContext& context, float x, float, float z, float rotation) {
    const koObjectData& record = context.pendingObject;
    const ObjectTypeEntry* row = PendingRow(context);
    // A measure of 0 takes its default: front height 0.2, rear height 0.28, depth 0.3.
    const float w = record.scale[0] == 0 ? 0.2f : record.scale[0];
    const float h = record.scale[1] == 0 ? 0.28f : record.scale[1];
    const float d = record.scale[2] == 0 ? 0.3f : record.scale[2];
    // With the defaults the slope is atan2(0.08, 0.2), about 21.8 degrees, and l is 0.2 times its
    // cosine, about 0.186: the distance between the front and rear posts.
    const float slope = std::atan2(h - w, d - 0.1f);
    const float l = (d - 0.1f) * std::cos(slope);
    const float slopeDegrees = slope / 0.017453289f;
    auto block_at = [](int tag, float bx, float by, float bz, float sx, float sy, float sz) {
        // A clump of its own for the block keeps the translation local, so the next block starts
        // again from the frame of the caller.
        RwClumpBegin();
        RwSetTag(tag);
        RwTranslateCTM(bx, by, bz);
        RwBlock(sx, sy, sz);
        RwClumpEnd();
    };
    RwClumpBegin();
    RwSetTag(1);
    RwVertex(-0.01f, w, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.4f, 0.4f, 0.4f);
    RwSetGeometrySampling(rwSOLID);
    // Centred at half their height, the posts stand on the ground: 0.22 high at the front and 0.30
    // at the rear with the defaults.
    block_at(2, 0, (w + 0.02f) / 2, -0.08f, 0.02f, w + 0.02f, 0.01f);
    block_at(3, 0, (w + 0.02f) / 2, 0.08f, 0.02f, w + 0.02f, 0.01f);
    block_at(4, -l, (h + 0.02f) / 2, 0.08f, 0.02f, h + 0.02f, 0.01f);
    block_at(5, -l, (h + 0.02f) / 2, -0.08f, 0.02f, h + 0.02f, 0.01f);
    // The chute and what rides in it, in the chute's slope.
    RwTranslateCTM(-l / 2, (h + w) / 2, 0);
    // The negative turn about z lowers the +x end, so the chute falls from the rear posts to the
    // front ones.
    RwRotateCTM(0, 0, 1, -slopeDegrees);
    RwClumpBegin();
    RwSetTag(6);
    RwSetSurface(0.55f, 0.3f, 0.2f);
    RwBlock(d - 0.06f, 0.03f, 0.03333333f);
    RwSetSurface(0.2f, 0.2f, 0.2f);
    RwClumpEnd();
    RwSetSurface(0.2f, 0.2f, 0.2f);
    // The side blocks begin where the middle strip ends: 0.04833 less half of 0.06333 is 0.01667,
    // half the strip's width. Their outer faces lie at 0.08.
    block_at(7, 0, 0, 0.04833333f, d, 0.03f, 0.06333333f);
    block_at(8, 0, 0, -0.04833333f, d, 0.03f, 0.06333333f);
    RwClumpBegin();
    RwSetTag(10);
    // This block fills the last 0.03 at the lower end, which the shorter middle strip leaves open:
    // x 0.12 to 0.15 for a depth of 0.3. In kModeKelvast it is visible and flush with the top of
    // the side blocks; otherwise it is a thin, fully transparent plate at that height.
    if (CurrentSimMode() == kModeKelvast) {
        RwSetOpacity(1);
        RwSetSurface(0.4f, 0.4f, 0.3f);
        RwSetColor(1, 1, 1);
        RwTranslateCTM(d / 2 - 0.015f, 0.015f - 0.01f, 0);
        RwBlock(0.03f, 0.02f, 0.03333333f);
    } else {
        RwSetOpacity(0);
        RwTranslateCTM(d / 2 - 0.015f, 0.015f, 0);
        RwBlock(0.03f, 0.001f, 0.03333333f);
    }
    RwClumpEnd();
    return place(context, EndClumpReported(), x, HeightOfLevel(row ? row->level : 1), z, rotation);
}

}  // namespace ko3d
