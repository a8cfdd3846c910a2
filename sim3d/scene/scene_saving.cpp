/*
 * Writes the current scene back to its INI file and exchanges environment settings and object
 * records with the host. Saving gathers every change as a list of ProfileEdit entries first and
 * writes them in one batch, so the file is touched only after the scene has been walked. The
 * context's saveCounter numbers the object rows and then becomes their Count. The sections and
 * keys are those the scene loader reads, so names and number formats must change on both sides
 * together.
 */
#include "sim3d/scene/scene_saving.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/profile/profile.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/object_rows.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d {
namespace {

using platform::ProfileEdit;

// Two decimals are what the file keeps, so 1.239 comes back as 1.24 after a save and load. The
// buffer holds even the largest float, which needs 43 characters with its sign.
std::string fixed2(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string target_text(const CameraView& view) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f ", view.Target[0], view.Target[1], view.Target[2]);
    return text;
}

// Shared by the main and extra views; the caller picks the section, which is all that tells the
// cameras apart in the file.
void camera_edits(std::vector<ProfileEdit>& edits, const std::string& section, const CameraView& view) {
    edits.push_back({section, "CameraAngle", fixed2(view.CameraAngle)});
    edits.push_back({section, "CameraYAngle", fixed2(view.CameraYAngle)});
    edits.push_back({section, "FixedDistance", fixed2(view.FixedDistance)});
    edits.push_back({section, "Target", target_text(view)});
}

void main_camera_edits(std::vector<ProfileEdit>& edits, const CameraView& view, bool withRect) {
    int rect[4] = {0, 0, 0, 0};
    // When the view has no screen rectangle to report, the four keys get no edit at all, rather
    // than being written as zeros.
    if (withRect && scene_views().screen_rect(view, rect)) {
        static constexpr const char* kKeys[4] = {"X", "Y", "Width", "Height"};
        for (int i = 0; i < 4; ++i) edits.push_back({"Camera", kKeys[i], std::to_string(rect[i])});
    }
    camera_edits(edits, "Camera", view);
}

// Carried through the engine's untyped callback pointer. It owns neither target and lives only as
// long as the walk in object_edits.
struct ObjectRows {
    SimWindowContext* context;
    std::vector<ProfileEdit>* edits;
};

// A row is loaded as an object standing alone, so it carries the place in
// the world: a part below another object (stacked, in a slot, held) has a
// joint relative to its parent, and only the world matrix gives its heading.
float saved_heading(RwClump clump) {
    return RwGetClumpParent(clump) ? GetClumpAngleY(clump) : GetClumpJointAngle(clump);
}

// Every object but conveyors and stations, numbered in scene order, at its
// world origin.
int add_object_row(RwClump clump, void* data) {
    const koObjectData* record = ObjectRecord(clump);
    // Returning 1 keeps the walk going, so objects hanging below a skipped clump are still
    // visited. Conveyors are left to the saveConveyers hook.
    if (!record || std::strcmp(record->type, "CNV") == 0 || std::strcmp(record->type, "STATION") == 0) return 1;
    auto& rows = *static_cast<ObjectRows*>(data);
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    const float position[3] = {origin.x, origin.y, origin.z};
    // Counted up before use, so the first row is OB1 and the final value equals the number of
    // rows.
    ++rows.context->saveCounter;
    rows.edits->push_back({"Objects", "OB" + std::to_string(rows.context->saveCounter),
                           FormatObjectRow(*record, position, saved_heading(clump))});
    return 1;
}

// Objects that rest on, sit in or are held by another object hang below it
// and are no top clumps of the scene: each tree is walked, parents first.
int add_object_rows_of_tree(RwClump top, void* data) {
    RwForAllClumpsInHierarchy(top, add_object_row, data);
    return 1;
}

void object_edits(SimWindowContext& context, std::vector<ProfileEdit>& edits) {
    ObjectRows rows{&context, &edits};
    RwForAllClumpsInScene(context.scene, add_object_rows_of_tree, &rows);
}

// An empty name means that no scene file has been set; the save then fails without writing.
bool write(const std::vector<ProfileEdit>& edits, const std::string& file) {
    return !file.empty() && platform::write_private_profile_batch(edits, file);
}

// Copies only what describes the object. The clump handles and the type index stay as the receiver
// had them unless the caller sets them.
void copy_record(const koObjectData& from, koObjectData& to) {
    std::memcpy(to.name, from.name, sizeof to.name);
    std::memcpy(to.type, from.type, sizeof to.type);
    // The fourteen 32-bit words from the internal id to the material.
    std::memcpy(&to.intId, &from.intId, offsetof(koObjectData, linkedClump) - offsetof(koObjectData, intId));
    to.color = from.color;
}

void copy_item(const EnvironmentItemData& item, std::int32_t& show, std::int32_t& picture, std::int32_t& color,
               std::string& texture) {
    show = item.show;
    picture = item.picture;
    color = item.color;
    // A null texture keeps the present name, while the flags and the colour are always replaced.
    if (item.texture) texture = item.texture;
}

// A texture name longer than the context holds is refused, not cut.
bool names_fit(const EnvironmentData& data) {
    for (const EnvironmentItemData* item : {&data.backdrop, &data.floor, &data.wall, &data.land}) {
        // Looking one character past the limit is enough to tell: 255 characters pass, and a
        // longer name stops the count at 256 without reading on. A null texture passes.
        if (item->texture && strnlen(item->texture, kMaxTextureName + 1) > kMaxTextureName) return false;
    }
    return true;
}

}  // namespace

int SimSave3DFile(const std::string& path) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    // Must be zero before the walk, or the rows would continue from the previous save's numbers.
    context->saveCounter = 0;
    if (!path.empty()) SetSceneFile(*context, path);
    const std::string& file = context->sceneFile;
    std::vector<ProfileEdit> edits;
    object_edits(*context, edits);
    // Added after the walk, when the counter is final. If the file held five rows and three are
    // saved now, OB4 and OB5 get no edit, but Count=3 keeps the loader from reaching them.
    edits.push_back({"Objects", "Count", std::to_string(static_cast<long>(context->saveCounter))});
    char size[96];
    std::snprintf(size, sizeof size, "%.2f %.2f", context->floorSize[0], context->floorSize[1]);
    const EnvironmentSettings& e = context->environment;
    edits.push_back({"General", "FloorSize", size});
    edits.push_back({"General", "BackdropTexture", e.backdropTexture});
    edits.push_back({"General", "FloorTexture", e.floorTexture});
    edits.push_back({"General", "LandTexture", e.landTexture});
    edits.push_back({"General", "WallTexture", e.wallTexture});
    main_camera_edits(edits, context->mainView, true);
    if (!write(edits, file)) return 0;
    // Runs only after the batch has been written, so a failed save leaves the conveyors unsaved
    // too.
    if (scene_hooks().saveConveyers) scene_hooks().saveConveyers(*context, file);
    return 1;
}

int SimSaveCameraPos() {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    std::vector<ProfileEdit> edits;
    main_camera_edits(edits, context->mainView, true);
    // Numbered from one, as ResetScene reads them: "Camera1" is the first extra view.
    for (std::size_t n = 0; n < context->extraViews.size(); ++n)
        camera_edits(edits, "Camera" + std::to_string(n + 1), context->extraViews[n]);
    return write(edits, context->sceneFile) ? 1 : 0;
}

// Stores the cameras under a name of the caller's choice, without the window rectangle. "Start"
// with two extra views gives sections Start, Start1 and Start2; the number argument is not used.
int SimSaveCameraPosExt(const std::string& name, int) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const std::string section = name.empty() ? std::string("Camera") : name;
    std::vector<ProfileEdit> edits;
    camera_edits(edits, section, context->mainView);
    for (std::size_t n = 0; n < context->extraViews.size(); ++n)
        camera_edits(edits, section + std::to_string(n + 1), context->extraViews[n]);
    return write(edits, context->sceneFile) ? 1 : 0;
}

// Changes the floor in the context only; the file receives the new size with the next
// SimSave3DFile.
int SimSetFloorSize(float x, float z) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    EnvironmentSettings& e = context->environment;
    const std::string& file = context->sceneFile;
    // The show flags are taken from the scene file again, so values set since through
    // SimSet3DEnvironment are replaced here.
    e.showFloor = platform::get_private_profile_int("General", "ShowFloor", 1, file);
    e.showBuilding = platform::get_private_profile_int("General", "ShowBuilding", 0, file);
    e.showGround = platform::get_private_profile_int("General", "ShowGround", 1, file);
    context->floorSize[0] = x;
    context->floorSize[1] = z;
    if (!BuildEnvironment(*context)) return 0;
    scene_views().render_all(*context);
    return 1;
}

int SimSet3DEnvironment(const EnvironmentData& data) {
    SimWindowContext* context = CurrentContext();
    // All four names are checked before the first copy, so a refusal cannot leave the settings
    // half changed.
    if (!context || !names_fit(data)) return 0;
    EnvironmentSettings& e = context->environment;
    copy_item(data.backdrop, e.showBackdrop, e.backdropIsPicture, e.backdropColor, e.backdropTexture);
    copy_item(data.floor, e.showFloor, e.floorIsPicture, e.floorColor, e.floorTexture);
    // The wall item's show flag governs the whole building, and the land item's governs the
    // ground.
    copy_item(data.wall, e.showBuilding, e.wallIsPicture, e.wallColor, e.wallTexture);
    copy_item(data.land, e.showGround, e.landIsPicture, e.landColor, e.landTexture);
    // The backdrop is rebuilt by a call of its own, as in LoadEnvironment; both rebuilds must
    // precede the drawing.
    RebuildBackdrop(*context);
    BuildEnvironment(*context);
    scene_views().render_all(*context);
    scene_views().update_camera(*context, context->mainView);
    for (CameraView& view : context->extraViews) scene_views().update_camera(*context, view);
    return 1;
}

// Without a context, a clump or a record the result is 0 and out is left untouched.
int SimGetObjectData(int intId, koObjectData& out) {
    SimWindowContext* context = CurrentContext();
    const RwClump clump = context ? FindObjectByIntID(*context, intId) : 0;
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    if (!record) return 0;
    copy_record(*record, out);
    return 1;
}

int SimGetObjectDataName(const std::string& name, koObjectData& out) {
    SimWindowContext* context = CurrentContext();
    if (!context || name.size() > kMaxObjectDataName) return 0;
    const RwClump clump = FindObjectByName(*context, name);
    const koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    if (!record) return 0;
    copy_record(*record, out);
    // Set separately because copy_record leaves the handle alone; SimGetObjectData does not hand
    // it out.
    out.clump = clump;
    return 1;
}

}  // namespace ko3d
