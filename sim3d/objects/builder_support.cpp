/*
 * Gives the object builders their common steps: read a model, wrap or colour it, and place the
 * finished clump. The builders work on the one pending record of the context, and its typeIndex
 * leads to the catalogue row. Failures come back as 0, mostly with a message shown on the way, so
 * a builder can pass the result on or stop.
 */
#include "sim3d/objects/builder_support.h"

#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"

namespace ko3d {

koObjectData& PendingRecord(SimWindowContext& context) { return context.pendingObject; }

std::string RecordName(const koObjectData& record) { return std::string(record.name, strnlen(record.name, 32)); }
std::string RecordType(const koObjectData& record) { return std::string(record.type, strnlen(record.type, 32)); }

bool IsProductionLineMode(int mode) { return mode == kModeTovrana || mode == kModeCimSimulation; }
bool IsCellMode(int mode) { return mode == kModeKelvast || mode == kModeCellSimulation; }

RwClump EndClumpReported() {
    const RwClump clump = RwClumpEnd();
    if (!clump) ShowSimMessage(3, kClumpEndMessage);
    return clump;
}

ObjectTypeEntry* PendingRow(SimWindowContext& context) { return ObjectTypeRow(context.pendingObject.typeIndex); }

int CurrentSimMode() { return engine().mode; }

// The matrix is reused by each placement in this context, so what it holds lasts only until the
// next PlaceClump.
RwMatrix WorkMatrix(SimWindowContext& context) {
    if (!context.workMatrix) context.workMatrix = RwCreateMatrix();
    return context.workMatrix;
}

void PlaceClump(SimWindowContext& context, RwClump clump, float x, float h, float z, float rotation) {
    const RwMatrix m = WorkMatrix(context);
    RwTranslateMatrix(m, x, h, z, rwREPLACE);
    // PRECONCAT makes the turn act before the translation, so the clump turns about its own
    // origin. At x = 1 with 90 degrees it still stands at x = 1 and does not swing round the
    // scene's origin.
    RwRotateMatrix(m, 0, 1, 0, rotation, rwPRECONCAT);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

void SetJointTranslation(RwClump clump, float x, float y, float z) {
    // This overwrites the scratch matrix, so a caller that also works with it must start again
    // with rwREPLACE afterwards.
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    RwTransformClumpJoint(clump, m, rwREPLACE);
}

bool IsPlainFileName(std::string_view name) {
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    // Two dots are refused anywhere in the name, so "a..b" fails as well. An empty name passes.
    return name.find("..") == std::string_view::npos;
}

RwClump ReadModelQuiet(std::string_view fileName) {
    // The empty name is tested here because IsPlainFileName accepts it.
    if (fileName.empty() || !IsPlainFileName(fileName)) return 0;
    return RwReadShape(std::string(fileName).c_str());
}

RwClump ReadModelReported(std::string_view fileName) {
    const RwClump model = ReadModelQuiet(fileName);
    if (!model) ShowSimMessage(5, "Cannot read script %s", {fileName});
    return model;
}

RwClump WrapModel(RwClump model, const char* endMessage) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwIncludeGeometry(model);
    const RwClump clump = RwClumpEnd();
    if (!clump) {
        // The model is destroyed on failure, so after a 0 the caller must not use or free it
        // again.
        RwDestroyClump(model);
        if (endMessage) ShowSimMessage(3, endMessage);
    }
    return clump;
}

RwTexture ReadBitmapReported(std::string_view fileName) {
    RwTexture texture = 0;
    if (IsPlainFileName(fileName)) texture = RwReadTexture(std::string(fileName).c_str());
    if (!texture) ShowSimMessage(5, "Cannot read bitmap %s", {fileName});
    return texture;
}

Rgb ColorRefToRgb(std::int32_t colorRef) {
    // Red is the lowest byte: 0x000080FF gives r = 1, g = 128 / 255 = 0.502 and b = 0. The top
    // byte is ignored.
    const auto bits = static_cast<std::uint32_t>(colorRef);
    return {static_cast<float>(bits & 0xff) / 255.0f, static_cast<float>((bits >> 8) & 0xff) / 255.0f,
            static_cast<float>((bits >> 16) & 0xff) / 255.0f};
}

void ApplyRecordAppearance(const koObjectData& record) {
    // Material 0 is the only translucent one. Material 2 and unknown values take the default
    // branch. The settings apply to geometry made after this call, so it belongs between
    // RwClumpBegin and the shapes.
    switch (record.material) {
    case 0:
        RwSetOpacity(0.7f);
        RwSetSurface(0.5f, 0.7f, 0.5f);
        break;
    case 1:
        RwSetOpacity(1.0f);
        RwSetSurface(0.5f, 0.5f, 0.5f);
        break;
    case 3:
        RwSetOpacity(1.0f);
        RwSetSurface(0.5f, 0.2f, 0.5f);
        break;
    default:
        RwSetOpacity(1.0f);
        RwSetSurface(0.5f, 0.4f, 0.5f);
        break;
    }
    const Rgb c = ColorRefToRgb(record.color);
    RwSetColor(c.r, c.g, c.b);
}

void SetClumpColor(RwClump clump, float r, float g, float b) {
    Rgb c{r, g, b};
    // The callback has no captures, so the colour travels through the data pointer; returning 1
    // keeps the walk going to the next polygon.
    RwForAllPolygonsInClump(
        clump,
        [](RwPolygon p, void* data) {
            const Rgb* rgb = static_cast<const Rgb*>(data);
            RwSetPolygonColor(p, rgb->r, rgb->g, rgb->b);
            return 1;
        },
        &c);
}

}  // namespace ko3d
