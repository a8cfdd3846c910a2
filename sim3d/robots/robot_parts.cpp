/*
 * Resolves between the ways the robot code refers to an object: clump, attached record, catalogue
 * row, controller slot and internal id. Type and name lookups start at the clump's record, and a
 * null clump or one without a record yields an empty string, so callers can compare without
 * checking first. The remaining functions read a clump's world matrix, either to place a point or
 * to unhook the clump without moving it.
 */
#include "sim3d/robots/robot_parts.h"

#include <cctype>

#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {

std::string RobotModelFile(RwClump robot) {
    const ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(TypeOf(robot)));
    std::string file = row ? row->modelFile : "";
    // toupper is undefined for a negative char, so each character passes through unsigned char.
    for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return file;
}

std::string TypeOf(RwClump clump) {
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    return record ? record->type : "";
}

std::string NameOf(RwClump clump) {
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    return record ? record->name : "";
}

bool IsPartKind(std::string_view type) {
    static constexpr std::string_view kKinds[] = {"PART",      "CYLINDER", "HCYLINDER", "BOX",     "TEMPLATE",
                                                  "PART1_0",   "PART2_0",  "PART3_0",   "PART4_0", "BALL",
                                                  "DEMO_PART", "WELDBOX",  "WPLATE1"};
    for (std::string_view kind : kKinds) {
        if (type == kind) return true;
    }
    // Prefix match: USER7 and plain USER count, while PART9_0 fails because the PART names above
    // must match whole.
    return type.rfind("CIMPART", 0) == 0 || type.rfind("USER", 0) == 0;
}

int SlotOfEntry(SimWindowContext& context, const RobotEntry& entry) {
    // Starts at 1 so that 0 can mean no slot; the lowest matching slot wins.
    for (int n = 1; n < kControllerSlots; ++n) {
        if (SlotObject(context, n) == entry.clump) return n;
    }
    return 0;
}

RobotEntry* EntryOfSlot(SimWindowContext& context, int slot) {
    const RwClump clump = SlotObject(context, slot);
    return clump ? FindRobotEntry(context, clump) : nullptr;
}

namespace {

struct IdSearch {
    int id;
    RwClump found;
};

int match_id(RwClump clump, void* data) {
    auto* search = static_cast<IdSearch*>(data);
    const koObjectData* record = ObjectRecord(clump);
    if (record && record->intId == search->id) search->found = clump;
    // Hit and miss return the same value, so of several clumps with this id the last one visited
    // is kept.
    return 1;
}

int search_hierarchy(RwClump clump, void* data) { return RwForAllClumpsInHierarchy(clump, match_id, data); }

}  // namespace

RwClump FindPartByIntID(SimWindowContext& context, int id) {
    IdSearch search{id, 0};
    if (id != 0 && context.scene) RwForAllClumpsInScene(context.scene, search_hierarchy, &search);
    return search.found;
}

RwV3d WorldPoint(RwClump clump, const RwV3d& own) {
    const RwMatrix m = RwScratchMatrix();
    RwGetClumpLTM(clump, m);
    RwV3d out;
    RwTransformPoint(&own, m, &out);
    return out;
}

bool WorldVertex(RwClump clump, int n, RwV3d& out) {
    RwV3d own;
    if (!clump || n < 1 || !RwGetClumpVertex(clump, n, &own)) return false;
    out = WorldPoint(clump, own);
    return true;
}

void DetachKeepingWorld(RwClump clump) {
    const RwMatrix world = RwCreateMatrix();
    // Read before the unlinking below, since a clump's world matrix includes its parent's
    // transforms.
    RwGetClumpLTM(clump, world);
    if (RwGetClumpParent(clump))
        RwRemoveChildFromClump(clump);
    else
        RwRemoveClumpFromScene(clump);
    RwTransformClumpJoint(clump, world, rwREPLACE);
    RwIdentityMatrix(world);
    RwTransformClump(clump, world, rwREPLACE);
    RwDestroyMatrix(world);
}

}  // namespace ko3d
