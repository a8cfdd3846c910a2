/*
 * Creates, removes, renames and replaces the parts and templates standing on the line's devices,
 * and resets the line. Creation keeps a fixed order: the external id must be free and the device
 * place must resolve, then the clump is built, given a record and added to the scene, and last
 * hung below the device. Since objects can hang below one another, deleting, replacing and
 * resetting go through DestroyLineObject, which also frees the records of what hangs on an object.
 * Where several objects go at once, they are collected first and destroyed after the walk, because
 * destroying changes the hierarchy being walked.
 */
#include "sim3d/cim/cim_objects.h"

#include <cstring>
#include <functional>
#include <vector>

#include "platform/files/files.h"
#include "platform/log/safe_format.h"
#include "sim3d/cim/cim_machines.h"
#include "sim3d/cim/cim_places.h"
#include "sim3d/cim/cim_processes.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using platform::format_message;

// CimReset recognises an error sign by this tag together with the absence of a record and of
// children.
constexpr std::int32_t kErrorSignTag = 990;

struct KindColour {
    float r, g, b;
};
constexpr KindColour kKindColours[] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0.5f, 0}};

// Kinds 1 to 7 pick from the table, so 2 is yellow (1, 1, 0). Any other number is read as a
// Windows COLORREF with red in the low byte, so 255 is pure red.
KindColour colour_of_kind(int kind) {
    if (kind >= 1 && kind <= 7) return kKindColours[kind - 1];
    const Rgb rgb = ColorRefToRgb(kind);
    return {rgb.r, rgb.g, rgb.b};
}

bool type_is_record(const koObjectData& r, const char* type) { return std::strncmp(r.type, type, sizeof r.type) == 0; }

// The comparison covers the whole field and stops at a terminator, so it is an exact match, not a
// prefix match. A null clump or one without a record matches no type, which lets callers pass a
// missing parent.
bool type_is(RwClump clump, const char* type) {
    const koObjectData* r = clump ? ObjectRecord(clump) : nullptr;
    return r && std::strncmp(r->type, type, sizeof r->type) == 0;
}

void say(SimWindowContext& context, const char* format, int value) {
    SendLineMessage(&context, format_message(format, {std::to_string(value)}));
}

// Type and id together make the name, so part 12 becomes "PART12". The capacity field of a part
// holds the index of the place it was created on.
bool attach_record(RwClump clump, const char* type, int extId, int place, bool setCapacity) {
    koObjectData r;
    std::snprintf(r.name, sizeof r.name, "%s%d", type, extId);
    std::snprintf(r.type, sizeof r.type, "%s", type);
    r.extId = extId;
    r.showText = 1;
    r.typeIndex = FindObjectType(type);
    // A template takes no place index: 0 is "no place", which the
    // pneumatic station's transfer reads as any other index.
    r.capacity = setCapacity ? place : 0;
    return AttachObjectRecord(clump, r);
}

// Takes over the clump: on success it is in the scene and returned, otherwise it is destroyed here
// and the failure is reported with the id. A null clump takes the same failure path, so builders
// need no check of their own.
RwClump finish(SimWindowContext& context, RwClump clump, const char* type, int extId, int place, bool capacity,
               const char* failure) {
    if (clump && attach_record(clump, type, extId, place, capacity)) {
        RwAddClumpToScene(context.scene, clump);
        return clump;
    }
    if (clump) RwDestroyClump(clump);
    say(context, failure, extId);
    return 0;
}

// The object's transform on its place: tilted on the pneumatic station's
// inclined places, turned by the place's heading, moved to it.
void hang_on_place(RwClump object, const DevicePlace& place, int index) {
    // Each step is concatenated after the one before: tilt about the object's own x axis, then
    // heading, then translation. Moving before turning would swing the object around the origin
    // instead of turning it on its place.
    const RwMatrix m = RwScratchMatrix();
    RwIdentityMatrix(m);
    if (type_is(place.hang, "PNEUST") && (index == 1 || index == 2)) RwRotateMatrix(m, 1, 0, 0, -17, rwPOSTCONCAT);
    RwRotateMatrix(m, 0, 1, 0, place.heading, rwPOSTCONCAT);
    RwTranslateMatrix(m, place.position[0], place.position[1], place.position[2], rwPOSTCONCAT);
    RwTransformClumpJoint(object, m, rwREPLACE);
    RwAddChildToClump(place.hang, object);
}

bool free_to_create(SimWindowContext& context, int extId) {
    if (!FindLineObject(context, extId)) return true;
    say(context, "Cannot create. Object %d already exist.", extId);
    return false;
}

}  // namespace

// A top-level object goes to DestroySceneObject and a hanging one straight to RwDestroyClump.
// Either way the records are gathered while the clumps still exist and deleted after they are
// gone. Null is ignored.
void DestroyLineObject(RwClump clump) {
    if (!clump) return;
    if (!RwGetClumpParent(clump)) {
        // Parts hanging on it have records of their own to free.
        std::vector<koObjectData*> records;
        // The walk starts at the children, so the top object's own record is not collected here
        // and stays attached for DestroySceneObject.
        for (int i = 0; i < RwGetClumpNumChildren(clump); ++i) {
            RwForAllClumpsInHierarchy(
                RwGetClumpChild(clump, i),
                [](RwClump c, void* data) {
                    if (type_is(c, "STATION")) return 1;  // a conveyor frees its own
                    if (koObjectData* r = ObjectRecord(c)) {
                        static_cast<std::vector<koObjectData*>*>(data)->push_back(r);
                        // The pointer is cleared so that the destruction below no longer finds a
                        // record that this function deletes itself.
                        RwSetClumpData(c, nullptr);
                    }
                    return 1;
                },
                &records);
        }
        DestroySceneObject(clump);
        for (koObjectData* r : records) delete r;
        return;
    }
    // Here the object itself is part of the walk, so its own record is collected along with those
    // of everything below it.
    std::vector<koObjectData*> records;
    RwForAllClumpsInHierarchy(
        clump,
        [](RwClump c, void* data) {
            if (koObjectData* r = ObjectRecord(c)) static_cast<std::vector<koObjectData*>*>(data)->push_back(r);
            RwSetClumpData(c, nullptr);
            return 1;
        },
        &records);
    RwDestroyClump(clump);
    for (koObjectData* r : records) delete r;
}

// The block is centred on its origin, so lifting it by half its edge, 0.0225 of 0.045, puts its
// underside at height 0, level with the place.
RwClump BuildCimPart(SimWindowContext& context, int extId, int kind, int place) {
    const KindColour colour = colour_of_kind(kind);
    RwModelBegin();
    RwClumpBegin();
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(colour.r, colour.g, colour.b);
    RwTranslateCTM(0, 0.0225f, 0);
    RwBlock(0.045f, 0.045f, 0.045f);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    return finish(context, clump, "PART", extId, place, true, "Cannot create part %d or it's data.");
}

RwClump BuildCimTemplate(SimWindowContext& context, int extId) {
    RwClump clump = ReadModelQuiet("TEMPLATE.RWX");
    if (clump) {
        // This changes the catalogue row shared by the type, not just this one template. It
        // happens only when the model file was read; the built-in shape leaves the row as it is.
        if (ObjectTypeEntry* row = ObjectTypeRow(FindObjectType("TEMPLATE"))) row->connectPoint[1] = 0.026f;
    } else {
        RwModelBegin();
        RwClumpBegin();
        RwSetTag(1);
        RwSetSurface(0.2f, 0.5f, 0.3f);
        RwSetColor(1, 1, 1);
        RwTranslateCTM(0, 0.0101f, 0);
        RwBlock(0.17f, 0.02f, 0.12f);
        // Resets the lift of the plate. Without it the small block would sit at 0.0101 + 0.025
        // instead of 0.025.
        RwIdentityCTM();
        RwTranslateCTM(0, 0.025f, -0.045f);
        RwClumpBegin();
        RwSetTag(2);
        RwSetSurface(0.1f, 0.3f, 0.2f);
        RwBlock(0.03f, 0.03f, 0.03f);
        RwClumpEnd();
        clump = RwClumpEnd();
        RwModelEnd();
    }
    return finish(context, clump, "TEMPLATE", extId, 0, false, "Cannot create template %d or it's data.");
}

// Id and place are checked before anything is built, so a refusal leaves nothing to undo. Kind 0
// asks for a template, any other kind for a part.
int CimCreate(SimWindowContext& context, int extId, int kind, int device, int place) {
    if (!free_to_create(context, extId)) return 0;
    DevicePlace at;
    if (!GetDevicePlace(context, device, place, at)) return 0;
    const RwClump object = kind != 0 ? BuildCimPart(context, extId, kind, place) : BuildCimTemplate(context, extId);
    if (!object) return 0;
    hang_on_place(object, at, place);
    return 1;
}

int CimCreateFromModel(SimWindowContext& context, int extId, const std::string& file, int device, int place,
                       bool hostPath) {
    if (!free_to_create(context, extId)) return 0;
    DevicePlace at;
    if (!GetDevicePlace(context, device, place, at)) return 0;
    const RwClump model =
        hostPath ? RwReadShape(platform::resolve_windows_path(file).string().c_str()) : ReadModelQuiet(file);
    if (!model) {
        ShowSimMessage(5, "Cannot read script %s", {file});
        return 0;
    }
    // The geometry read from the file is put into a fresh clump, and the clump it was read into is
    // then destroyed here. From there the object is handled like a built part, with the type PART
    // and its place recorded.
    RwModelBegin();
    RwClumpBegin();
    RwIncludeGeometry(model);
    const RwClump clump = RwClumpEnd();
    RwModelEnd();
    RwDestroyClump(model);
    const RwClump object = finish(context, clump, "PART", extId, place, true, "Cannot create part %d or it's data.");
    if (!object) return 0;
    hang_on_place(object, at, place);
    return 1;
}

int CimDelete(SimWindowContext& context, int extId) {
    const RwClump object = FindLineObject(context, extId);
    if (!object) {
        say(context, "Cannot delete. Object %d not found.", extId);
        return 0;
    }
    DestroyLineObject(object);
    return 1;
}

// A type name as long as the record's field or longer is refused, because the bounded comparison
// would otherwise accept one that merely begins like a stored type. The result is 0 whether or not
// something was deleted.
int CimDeleteType(SimWindowContext& context, const std::string& type) {
    std::vector<RwClump> doomed;
    ForEachLineClump(context, [&](RwClump clump) {
        const koObjectData* r = ObjectRecord(clump);
        // A conveyor's stations go only with their conveyor.
        if (r && std::strncmp(r->type, type.c_str(), sizeof r->type) == 0 && type.size() < sizeof r->type &&
            type != "STATION")
            doomed.push_back(clump);
    });
    // Destroyed from the last found, so a part on a part goes before its base.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) DestroyLineObject(*it);
    return 0;
}

// Only the external id changes; the name in the record keeps the number it was created with.
// Renaming an object to its own id is refused as already existing.
int CimRename(SimWindowContext& context, int extId, int newId) {
    const RwClump object = FindLineObject(context, extId);
    if (!object) {
        say(context, "Cannot rename. Object %d not found.", extId);
        return 0;
    }
    if (FindLineObject(context, newId) || newId == extId) {
        say(context, "Cannot rename. ExtID %d already exist.", newId);
        return 0;
    }
    ObjectRecord(object)->extId = newId;
    return 1;
}

// Unlike CimRename, this accepts newId equal to extId, because the old part is gone before the new
// one is created. Only parts can be replaced.
int CimReplace(SimWindowContext& context, Replacement how, int extId, int newId, const std::string& file, int device,
               int place) {
    RwClump part = FindLineObject(context, extId);
    if (!part) {
        say(context, "Cannot rename. Object %d not found.", extId);
        return 0;
    }
    if (newId != extId && FindLineObject(context, newId)) {
        say(context, "Cannot rename. ExtID %d already exist.", newId);
        return 0;
    }
    if (!type_is(part, "PART")) return 0;
    if (how == Replacement::path) {
        // With a path, a part whose topmost object has a name starting with ROBOT, or has no
        // record, is left untouched and the command still answers 1.
        const koObjectData* top = ObjectRecord(RwGetClumpRoot(part));
        if (!top || std::strncmp(top->name, "ROBOT", 5) == 0) return 1;  // held by a robot
    }
    while (type_is(RwGetClumpParent(part), "PART")) part = RwGetClumpParent(part);
    // The loop above has climbed to the lowest part of a stack, and everything on it goes too. If
    // part 12 stands on 11 and 11 on 10, asking for 12 removes all three.
    DestroyLineObject(part);
    switch (how) {
    case Replacement::kind2: CimCreate(context, newId, 2, device, place); break;
    case Replacement::model: CimCreateFromModel(context, newId, file, device, place); break;
    case Replacement::path: CimCreateFromModel(context, newId, file, device, place, true); break;
    }
    return 1;
}

// Signs go first, then processes and machines are brought to rest while the parts are still in
// place, and parts and templates go last.
int CimReset(SimWindowContext& context) {
    std::vector<RwClump> signs;
    ForEachLineClump(context, [&](RwClump clump) {
        if (!ObjectRecord(clump)) return;
        for (int i = 0; i < RwGetClumpNumChildren(clump); ++i) {
            const RwClump child = RwGetClumpChild(clump, i);
            if (RwGetClumpTag(child) == kErrorSignTag && !ObjectRecord(child) && RwGetClumpNumChildren(child) == 0)
                signs.push_back(child);
        }
    });
    for (RwClump sign : signs) RwDestroyClump(sign);
    // Running processes end, every other object gets a machine's end.
    std::vector<RwClump> stations;
    std::vector<int> machines;
    // Only clumps and ids are noted here; ending processes and machines waits until the walk is
    // over. Ids of types without poses are noted too, and CimStartMachine answers those with 0.
    scene_objects().for_each(context.scene, [&](RwClump clump, koObjectData* r) {
        if (!r) return;
        if (type_is_record(*r, "GLUE") || type_is_record(*r, "CALP")) stations.push_back(clump);
        else machines.push_back(r->extId);
    });
    for (RwClump station : stations) EndCimProcess(context, station);
    for (int id : machines) CimStartMachine(context, id, false);
    std::vector<RwClump> loose;
    ForEachLineClump(context, [&](RwClump clump) {
        if (type_is(clump, "PART") || type_is(clump, "TEMPLATE")) loose.push_back(clump);
    });
    // Runs from the last found so that something standing on another part is destroyed before its
    // base; the other way round, the base would take it along and leave a dead clump in the list.
    for (auto it = loose.rbegin(); it != loose.rend(); ++it) DestroyLineObject(*it);
    return 1;
}

}  // namespace ko3d
