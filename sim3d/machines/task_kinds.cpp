/*
 * Carries out single scheduled scene changes: placing, moving, turning, retexturing or replacing a
 * clump. The bodies that need an object's type or measures read them from the koObjectData hung on
 * its clump, and most movement goes through the joint matrix. TaskPlaceObject may swap the object
 * for a rebuilt one through reshape and rebuilt, so node.object and its record have to be fetched
 * again after that step. Placing, rebuilding and finishing share AttachKeepingWorld to hang a
 * clump under a parent without a visible jump.
 */
#include "sim3d/machines/task_kinds.h"

#include <cstring>
#include <string>

#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_data.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/objects/object_builders.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

koObjectData* task_record(RwClump clump) { return clump ? static_cast<koObjectData*>(RwGetClumpData(clump)) : nullptr; }

struct IdSearch {
    std::int32_t id;
    RwClump found = 0;
};

// Returning 0 ends the walk at the first match and 1 goes on to the next clump.
int match_id(RwClump clump, void* data) {
    auto* search = static_cast<IdSearch*>(data);
    const koObjectData* record = task_record(clump);
    if (record && record->intId == search->id) {
        search->found = clump;
        return 0;
    }
    return 1;
}

// The held part lives inside the machine's hierarchy, below the scene's top clumps.
RwClump held_part_of(RwClump machine, std::int32_t id) {
    IdSearch search{id};
    // The search starts at the children, so the machine's own id cannot match. The test of found
    // is needed because a stopped walk ends only that child's branch.
    for (int i = 0; i < RwGetClumpNumChildren(machine) && !search.found; ++i)
        RwForAllClumpsInHierarchy(RwGetClumpChild(machine, i), match_id, &search);
    return search.found;
}

void invalid_part(SimWindowContext& context) { SendLineMessage(&context, ApplicationString("InvalidPart")); }

// Only the ambient value changes; the setter takes all three, so the diffuse and specular values
// are read first and passed back.
int paler(RwPolygon polygon, void*) {
    RwReal a = 0, d = 0, s = 0;
    RwGetPolygonSurface(polygon, &a, &d, &s);
    RwSetPolygonSurface(polygon, 0.6f, d, s);
    return 1;
}

int pale_clump(RwClump clump, void*) {
    RwForAllPolygonsInClump(clump, paler, nullptr);
    return 1;
}

struct TextureAll {
    RwTexture texture;
};

int texture_polygon(RwPolygon polygon, void* data) {
    RwSetPolygonTexture(polygon, static_cast<TextureAll*>(data)->texture);
    return 1;
}

}  // namespace

// The object's joint must hold its world placement, with no parent above it. Multiplying by the
// parent's inverse cancels what the parent will add: under a parent at x = 5, an object at x = 7
// gets joint x = 2, and 2 + 5 is 7 again.
void AttachKeepingWorld(RwClump object, RwClump parent) {
    const RwMatrix ltm = RwCreateMatrix(), inverse = RwCreateMatrix();
    RwGetClumpLTM(parent, ltm);
    RwInvertMatrix(ltm, inverse);
    RwTransformClumpJoint(object, inverse, rwPOSTCONCAT);
    RwAddChildToClump(parent, object);
    RwDestroyMatrix(ltm);
    RwDestroyMatrix(inverse);
}

namespace {

ObjectBuilder reshape_builder(std::string_view type) {
    if (type == "BOX" || type == "WELDBOX" || type == "WPLATE1") return BuildBox;
    if (type == "CYLINDER" || type == "HCYLINDER") return BuildCylinder;
    return nullptr;
}

// The object rebuilt with new measures; its parts keep their place in the
// world and hang from the new object. The old object is destroyed.
RwClump rebuilt(SimWindowContext& context, RwClump object, const koObjectData& record) {
    const ObjectBuilder builder = reshape_builder(record.type);
    if (!builder) return object;
    // The new measures stand in pendingObject only while the builder runs; the previous contents
    // are put back whether or not it succeeds.
    const koObjectData pending = context.pendingObject;
    context.pendingObject = record;
    const RwClump fresh = builder(context, 0, 0, 0, 0);
    context.pendingObject = pending;
    // On failure the new clump is destroyed and the old object returned, with its parts still in
    // place.
    if (!fresh || !AttachObjectRecord(fresh, record)) {
        if (fresh) RwDestroyClump(fresh);
        return object;
    }
    RwAddClumpToScene(context.scene, fresh);
    while (RwGetClumpNumChildren(object) > 0) {
        // Taking a child off shortens the list, so index 0 is the next one each time.
        const RwClump child = RwGetClumpChild(object, 0);
        const RwMatrix ltm = RwCreateMatrix();
        // The world matrix must be read while the child still hangs from the old object. It then
        // becomes the child's own matrix with an identity joint, which is the state
        // AttachKeepingWorld needs.
        RwGetClumpLTM(child, ltm);
        RwRemoveChildFromClump(child);
        RwTransformClump(child, ltm, rwREPLACE);
        RwIdentityMatrix(ltm);
        RwTransformClumpJoint(child, ltm, rwREPLACE);
        RwDestroyMatrix(ltm);
        AttachKeepingWorld(child, fresh);
    }
    DestroySceneObject(object);
    return fresh;
}

void reshape(SimWindowContext& context, MovementNode& node, const koObjectData& record) {
    if (node.value != 2 && node.value != 3) return;
    // A copy, because record lives on the object that rebuilt may destroy. With measures 10, 20,
    // 30 a BOX becomes 20, 10, 30 for value 3 and 10, 30, 20 for value 2; a cylinder with value 2
    // switches between its two types instead.
    koObjectData next = record;
    const float* s = record.scale;
    const std::string_view type = record.type;
    if (node.value == 3) {
        next.scale[0] = s[1];
        next.scale[1] = s[0];
    } else if (type == "CYLINDER" || type == "HCYLINDER") {
        std::strncpy(next.type, type == "CYLINDER" ? "HCYLINDER" : "CYLINDER", sizeof next.type - 1);
    } else {
        next.scale[1] = s[2];
        next.scale[2] = s[1];
    }
    node.object = rebuilt(context, node.object, next);
}

}  // namespace

int TaskPlaceObject(SimWindowContext& context, MovementNode& node) {
    koObjectData* record = task_record(node.object);
    if (!record) return 0;
    const RwMatrix m = RwScratchMatrix();
    // Zero x and z mark a relative step: only y is added to the current place, and reshaping,
    // turning and attaching are skipped.
    if (node.x == 0 && node.z == 0) {
        // A drop step: the fall goes on from where the object is.
        RwTranslateMatrix(m, 0, node.y, 0, rwREPLACE);
        RwTransformClumpJoint(node.object, m, rwPOSTCONCAT);
        return 1;
    }
    reshape(context, node, *record);
    // Read again because reshape may have replaced the object and destroyed the old one.
    record = task_record(node.object);
    // A part welded to others keeps its place in the group.
    if (record->slideLength == 0) {
        // Turned first and moved second; the other way round, the turn would swing the position
        // about the origin.
        RwRotateMatrix(m, 0, 1, 0, node.amount, rwREPLACE);
        RwTranslateMatrix(m, node.x, node.y, node.z, rwPOSTCONCAT);
        RwTransformClumpJoint(node.object, m, rwREPLACE);
    }
    if (node.part) AttachKeepingWorld(node.object, node.part);
    return 1;
}

// The offset is added to the current place, so repeated tasks add up.
int TaskMovePart(SimWindowContext&, const MovementNode& node) {
    if (!node.part) return 0;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, node.x, node.y, node.z, rwREPLACE);
    RwTransformClumpJoint(node.part, m, rwPOSTCONCAT);
    return 1;
}

int TaskMachineStatus(SimWindowContext& context, const MovementNode& node) {
    const koObjectData* record = task_record(node.object);
    if (!record) return 1;
    std::string stem;
    if (std::strcmp(record->type, "BXFM") == 0) stem = "BXF_M";
    if (std::strcmp(record->type, "BXFL") == 0) stem = "BXF_L";
    if (stem.empty()) return 1;
    const RwPolygon polygon = node.part ? RwGetClumpPolygon(node.part, 0) : 0;
    if (!polygon) return 1;
    // Type BXFM with value 2 gives BXF_M2.BMP.
    const std::string file = stem + std::to_string(node.value) + ".BMP";
    const RwTexture texture = RwReadTexture(file.c_str());
    if (!texture) {
        SendLineMessage(&context, "SetMachineStatus Error");
        return 1;
    }
    RwSetPolygonTexture(polygon, texture);
    return 1;
}

void TaskSetObjectInput(SimWindowContext& context, const MovementNode& node) {
    const koObjectData* record = task_record(node.object);
    if (!record) return;
    SetInputChannel(context, 1, record->digitalInput, node.value == 1 ? 1 : 0);
}

void TaskTurnPartX(SimWindowContext&, const MovementNode& node) {
    if (!node.part) return;
    const RwMatrix m = RwScratchMatrix();
    // node.x is the angle here, not a position. The turn is applied after the joint, so it goes
    // about the parent's x axis.
    RwRotateMatrix(m, 1, 0, 0, node.x, rwREPLACE);
    RwTransformClumpJoint(node.part, m, rwPOSTCONCAT);
}

int TaskFinishPart(SimWindowContext& context, const MovementNode& node) {
    const koObjectData* machine = task_record(node.object);
    if (!machine) return 0;
    // The machine's capacity field serves as the id of the part it holds.
    const RwClump part = held_part_of(node.object, machine->capacity);
    if (!part || GetRootClump(part) != node.object) return 0;
    koObjectData* record = task_record(part);
    if (!record) {
        invalid_part(context);
        return 0;
    }
    const std::string type = record->type;
    // A part with children must have as many as the shape file of its type; an unreadable file
    // counts as a mismatch. The model is loaded just for this count. A part without children skips
    // the check.
    if (const int elements = RwGetClumpNumChildren(part)) {
        const RwClump model = RwReadShape((type + ".RWX").c_str());
        const bool same = model && RwGetClumpNumChildren(model) == elements;
        if (model) RwDestroyClump(model);
        if (!same) {
            invalid_part(context);
            return 0;
        }
    }
    // The last character of the type gives way to 1, so a type PART0 would load PART1.RWX. Without
    // such a file the part is only made paler.
    const std::string finished = type.substr(0, type.empty() ? 0 : type.size() - 1) + "1.RWX";
    const RwClump model = RwReadShape(finished.c_str());
    if (!model) {
        RwForAllClumpsInHierarchy(part, pale_clump, nullptr);
        return 1;
    }
    // Capacity 1 on the part's record marks it as already exchanged, so a second run leaves it
    // alone.
    if (record->capacity == 1) {
        RwDestroyClump(model);
        return 1;
    }
    record->capacity = 1;
    // The record passes to the new model, and the old clump's pointer is cleared before that clump
    // is destroyed, so just one clump refers to it.
    RwSetClumpData(model, record);
    RwSetClumpData(part, nullptr);
    RwAddClumpToScene(context.scene, model);
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(part, ltm);
    RwTransformClump(model, ltm, rwREPLACE);
    RwDestroyMatrix(ltm);
    if (node.part) AttachKeepingWorld(model, node.part);
    RwDestroyClump(part);
    return 1;
}

void TaskTurnPartAxis(SimWindowContext&, const MovementNode& node) {
    if (!node.part) return;
    const RwMatrix m = RwScratchMatrix();
    // Here x, y, z are the axis and amount is the angle. Applied before the joint, the turn goes
    // about the part's own axes and leaves its position alone.
    RwRotateMatrix(m, node.x, node.y, node.z, node.amount, rwREPLACE);
    RwTransformClumpJoint(node.part, m, rwPRECONCAT);
}

void TaskWeldTexture(const MovementNode& node) {
    if (!node.object) return;
    // Value 3 gives weld32.bmp; when no such texture is found the object keeps its look.
    const std::string file = "weld" + std::to_string(node.value) + "2.bmp";
    TextureAll all{RwFindNamedTexture(file.c_str())};
    if (!all.texture) return;
    RwForAllPolygonsInClump(node.object, texture_polygon, &all);
}

}  // namespace ko3d
