// Objects whose models come from files of the resource folder.
#include "sim3d/objects/file_builders.h"

#include <string>

#include "platform/profile/profile.h"
#include "platform/files/files.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_builders.h"

namespace ko3d {
namespace {

// The polygon tagged `tag` among the model's own polygons, else among those
// of its part tagged `fallbackPart` (0: no second try).
RwPolygon tagged_polygon(RwClump model, int tag, int fallbackPart) {
    // The model's own polygons win, so the part is searched only when the first lookup finds
    // nothing.
    if (const RwPolygon p = RwFindTaggedPolygon(model, tag)) return p;
    if (!fallbackPart) return 0;
    const RwClump part = RwFindTaggedClump(model, fallbackPart);
    return part ? RwFindTaggedPolygon(part, tag) : 0;
}

// Puts the named bitmap on the polygon when the polygon exists; false when
// the bitmap is needed and cannot be read.
bool texture_polygon(RwPolygon polygon, std::string_view bitmap) {
    // A model without the tagged polygon needs no picture, so this counts as success and the
    // bitmap is never read. Rows whose bitmap name is a single blank depend on that.
    if (!polygon) return true;
    const RwTexture texture = ReadBitmapReported(bitmap);
    if (!texture) return false;
    RwSetPolygonTexture(polygon, texture);
    return true;
}

// Lets a builder drop a half-finished object and return its failure value in one statement.
RwClump fail_destroying(RwClump clump) {
    RwDestroyClump(clump);
    return 0;
}

// The generic object's height: placement 1 keeps the given height, 2 is
// level 2, anything else (0 or a value no table row answers) the type's level.
float generic_height(const koObjectData& record, const ObjectTypeEntry& row, float y) {
    // Differs from LeveledHeight at placement 3: with a type of level 1, this gives
    // kHeightTable[1], while LeveledHeight gives kHeightTable[3].
    if (record.placement == 1) return y;
    if (record.placement == 2) return kHeightTable[2];
    return HeightOfLevel(row.level);
}

}  // namespace

float LeveledHeight(const koObjectData& record, int level) {
    // The range test also guards the table index, since placement is used directly as the
    // subscript.
    if (record.placement >= 1 && record.placement <= 3) return kHeightTable[record.placement];
    return HeightOfLevel(level);
}

int IsCellWindow(const SimWindowContext& context) {
    return context.creationMode == kModeKelvast || context.creationMode == kModeCellSimulation ? 1 : 0;
}

RwClump BuildRwxObject(SimWindowContext& context, float x, float y, float z, float rotation) {
    const ObjectTypeEntry* row = PendingRow(context);
    if (!row) return 0;
    const RwClump model = ReadModelReported(row->modelFile);
    if (!model) return 0;
    const RwClump clump = WrapModel(model, kClumpEndMessage);
    if (!clump) return 0;
    // Tag 1 may also sit inside the part tagged 9; tag 2 has no second place. Failing on either
    // bitmap destroys the whole clump, so a caller never receives a partly textured object.
    if (!texture_polygon(tagged_polygon(model, 1, 9), row->bitmap1)) return fail_destroying(clump);
    if (!texture_polygon(tagged_polygon(model, 2, 0), row->bitmap2)) return fail_destroying(clump);
    PlaceClump(context, clump, x, generic_height(context.pendingObject, *row, y), z, rotation);
    return clump;
}

// Without TEMPLATE.RWX a template is two blocks: the plate (tag 1) and the
// peg (tag 2) that robots see.
static RwClump template_substitute() {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetTag(1);
    RwSetSurface(0.2f, 0.5f, 0.3f);
    RwSetColor(1, 1, 1);
    RwTranslateCTM(0, 0.0101f, 0);
    RwBlock(0.17f, 0.02f, 0.12f);
    // Drops the plate's translation, so the peg's offset counts from the origin. The plate spans
    // 0.0001 to 0.0201 in height and the peg, centred at 0.0351, spans 0.0201 to 0.0501, so it
    // stands exactly on the plate.
    RwIdentityCTM();
    RwClumpBegin();
    RwSetTag(2);
    RwSetSurface(0.1f, 0.3f, 0.2f);
    RwTranslateCTM(0, 0.0351f, -0.045f);
    RwBlock(0.03f, 0.03f, 0.03f);
    if (!RwClumpEnd()) {
        // The outer clump is still open when the inner one fails; this call keeps begin and end
        // balanced.
        RwClumpEnd();
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    const RwClump clump = RwClumpEnd();
    if (!clump) ShowSimMessage(3, kClumpEndMessage);
    return clump;
}

RwClump BuildTemplateObject(SimWindowContext& context, float x, float y, float z, float rotation) {
    const ObjectTypeEntry* row = PendingRow(context);
    // A missing row and an unreadable model both lead to the substitute, without a message for the
    // model. The height is the caller's y; neither level nor placement is consulted.
    const RwClump model = row ? ReadModelQuiet(row->modelFile) : 0;
    const RwClump clump = model ? WrapModel(model, kClumpEndMessage) : template_substitute();
    if (!clump) return 0;
    PlaceClump(context, clump, x, y, z, rotation);
    return clump;
}

RwClump BuildNamedModelObject(SimWindowContext& context, float x, float y, float z, float rotation) {
    // The file name comes from the pending record, not from a table row: the name ABC reads
    // ABC.RWX.
    const RwClump model = ReadModelReported(std::string(context.pendingObject.name) + ".RWX");
    if (!model) return 0;
    const RwClump clump = WrapModel(model, kClumpEndMessage);
    if (!clump) return 0;
    PlaceClump(context, clump, x, y, z, rotation);
    return clump;
}

RwClump BuildDemoPart(SimWindowContext& context, float x, float y, float z, float rotation) {
    const std::string& stem = context.demoPartModel;
    const RwClump model = ReadModelReported(stem + ".RWX");
    if (!model) return 0;
    const RwClump clump = WrapModel(model, kClumpEndMessage);
    if (!clump) return 0;
    if (const RwPolygon polygon = tagged_polygon(model, 1, 1)) {
        const std::string bitmap = stem + ".BMP";
        // The bitmap is read only if the model has the tagged polygon. A name that is not a plain
        // file name is treated like an unreadable bitmap, and the object fails.
        const RwTexture texture = IsPlainFileName(bitmap) ? RwReadTexture(bitmap.c_str()) : 0;
        if (!texture) return fail_destroying(clump);
        RwSetPolygonTexture(polygon, texture);
    }
    PlaceClump(context, clump, x, y, z, rotation);
    return clump;
}

RwClump BuildPneumaticVise(SimWindowContext& context, float x, float, float z, float rotation) {
    const ObjectTypeEntry* row = PendingRow(context);
    if (!row) return 0;
    const RwClump model = ReadModelReported(row->modelFile);
    if (!model) return 0;
    const RwClump clump = WrapModel(model, "CREATOBJ Error: PNEUVISE.RWX !");
    if (!clump) return 0;
    PlaceClump(context, clump, x, HeightOfLevel(row->level), z, rotation);
    const RwClump jaw = RwFindTaggedClump(clump, 201);
    const RwClump slide = RwFindTaggedClump(clump, 202);
    // Both moving parts are required: a model lacking tag 201 or 202 is destroyed although it has
    // already been placed.
    if (!jaw || !slide) return fail_destroying(clump);
    SetJointTranslation(jaw, -0.125f, 0, 0);
    SetJointTranslation(slide, 0, 0, 0.08f);
    return clump;
}

namespace {

float default_cnc_height(std::string_view type, float given) {
    if (type == "MILL_S" || type == "LATH_S") return 0.3f;
    if (type == "MILL_M" || type == "LATH_M") return 0.6f;
    if (type == "MILL_L" || type == "LATH_L") return 1.0f;
    return given;
}

}  // namespace

RwClump BuildCncObject(SimWindowContext& context, float x, float, float z, float rotation) {
    const ObjectTypeEntry* row = PendingRow(context);
    if (!row) return 0;
    const koObjectData& record = context.pendingObject;
    const RwClump model = ReadModelReported(row->modelFile);
    if (!model) return 0;
    const float given = record.scale[2];
    // Heights above 0 and up to 50 are kept; others fall back to the type. For MILL_M, 2.5 stays
    // 2.5, while 0 or 60 becomes 0.6. A type without a default gets its given value back.
    const float height = given > 0 && given <= 50 ? given : default_cnc_height(record.type, given);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    // The record stores the vertical factor last, so scale[2] goes to Y and scale[1] to Z. The
    // scale must be set before the geometry is included to act on it.
    RwScaleCTM(record.scale[0], height, record.scale[1]);
    RwIncludeGeometry(model);
    const RwClump clump = RwClumpEnd();
    if (!clump) {
        RwDestroyClump(model);
        ShowSimMessage(3, kClumpEndMessage);
        return 0;
    }
    // The status picture: "<bitmap1>0.BMP" while the machine is idle.
    if (!texture_polygon(tagged_polygon(model, 1, 0), std::string(row->bitmap1) + "0.BMP"))
        return fail_destroying(clump);
    if (!texture_polygon(tagged_polygon(model, 2, 0), row->bitmap2)) return fail_destroying(clump);
    PlaceClump(context, clump, x, LeveledHeight(record, row->level), z, rotation);
    return clump;
}

RwClump AttachVise(SimWindowContext& context, RwClump parent, int kind, RwV3d base) {
    struct ViseKind {
        const char* model;
        float offset;
    };
    static constexpr ViseKind kKinds[] = {
        {nullptr, 0}, {"ManualVise.rwx", 0.038f}, {"PneuVise.rwx", 0.139f}, {"PneuViseSingle.rwx", 0}};
    // Must precede any use of kKinds, whose positions are the kind numbers.
    if (kind < 0 || kind > 3) return 0;
    RwClump model = 0;
    // Returns before a clump is opened, so a missing model leaves no unmatched RwClumpBegin. Kind
    // 0 has no model and goes on to an empty clump.
    if (kKinds[kind].model && !(model = ReadModelQuiet(kKinds[kind].model))) return 0;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    if (model) RwIncludeGeometry(model);
    const RwClump vise = RwClumpEnd();
    if (!vise) return 0;
    float viseX = 0, viseY = 0;
    if (!context.sceneFile.empty()) {
        const std::string file = platform::resolve_windows_path(context.sceneFile);
        // The file's value is scaled by 0.001, so ViseX=25 shifts by 0.025. A missing key reads as
        // 0, and without a scene file both shifts stay 0.
        viseX = std::strtof(platform::get_private_profile_string("General", "ViseX", "0", file).substr(0, 63).c_str(),
                            nullptr) *
                0.001f;
        viseY = std::strtof(platform::get_private_profile_string("General", "ViseY", "0", file).substr(0, 63).c_str(),
                            nullptr) *
                0.001f;
    }
    RwSetClumpTag(vise, 200);
    RwAddChildToClump(parent, vise);
    // ViseX adds to x, but ViseY is subtracted from z. Kind 2 with base.x 0.1 and ViseX=25 lands
    // at x = 0.1 + 0.139 + 0.025 = 0.264.
    SetJointTranslation(vise, base.x + kKinds[kind].offset + viseX, base.y, base.z - viseY);
    return vise;
}

}  // namespace ko3d
