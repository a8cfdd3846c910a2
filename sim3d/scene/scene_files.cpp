/*
 * Loads a scene's INI file into the current window context. SimLoad3DFile sorts the path by
 * extension, hands scripts to the script reader, and lets the engine's mode choose between the
 * production line's hook, LoadCellFile and LoadSceneObjects. The last two go through ResetScene,
 * which empties the scene and reads environment and cameras before any object row is built, since
 * rows are checked against the ids already present. Each row becomes a record in the context's
 * pendingObject, then a clump, then a scene object the host is told about. Hooks that are not
 * installed are skipped.
 */
#include "sim3d/scene/scene_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "platform/profile/text_convert.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/object_rows.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

using platform::get_private_profile_int;
using platform::get_private_profile_string;

constexpr const char* kCncMachineTypes[] = {"1000VDR", "3000VDK", "TARKROUTER", "QXM", "QXT", "PELLION", "SVDR"};

void show_error(const std::string& text) {
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = text;
    box.style = SimBoxStyle::error;
    host_sink().show_message_box(box);
}

// Lets callers fire an optional hook in one line; an unset hook is passed over.
template <class Hook, class... Args>
void call(const Hook& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

// Collects the handles before anyone acts on them, so that callers may destroy or move clumps
// without disturbing the engine's own walk.
std::vector<RwClump> scene_clumps(RwScene scene) {
    std::vector<RwClump> clumps;
    RwForAllClumpsInScene(
        scene,
        [](RwClump c, void* data) {
            static_cast<std::vector<RwClump>*>(data)->push_back(c);
            return 1;
        },
        &clumps);
    return clumps;
}

void destroy_objects(SimWindowContext& context) {
    for (RwClump clump : scene_clumps(context.scene)) {
        // Clumps without an object record are not scene objects and stay in the scene.
        if (ObjectRecord(clump)) DestroySceneObject(clump);
    }
}

std::string text_key(const std::string& section, const char* key, const char* fallback, const std::string& file) {
    return get_private_profile_string(section, key, fallback, file, kMaxTextureName + 1);
}

// Takes up to two numbers separated by blanks or tabs. "12.5 6" gives 12.5 and 6; "10" gives 10
// and leaves the second at 8, because an empty word ends the loop before anything is assigned.
void read_floor_size(SimWindowContext& context, const std::string& file) {
    double size[2] = {8.0, 8.0};
    const std::string text = get_private_profile_string("General", "FloorSize", "8.0 8.0", file);
    std::size_t at = 0;
    for (double& s : size) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        const std::size_t end = text.find_first_of(" \t", at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (word.empty()) break;
        s = platform::strtod_c(word);
        at = end == std::string::npos ? text.size() : end;
    }
    context.floorSize[0] = static_cast<float>(size[0]);
    context.floorSize[1] = static_cast<float>(size[1]);
}

bool is_cnc_machine(std::string_view type) {
    for (const char* t : kCncMachineTypes) {
        if (type == t) return true;
    }
    return false;
}

// The mode decides which of the two registries takes the robot. A registry without a count hook
// has no limit here; at kMaxSceneRobots the robot is left unregistered but remains in the scene as
// an ordinary object.
void register_robot(SimWindowContext& context, RwClump clump) {
    const SceneHooks& hooks = scene_hooks();
    const int mode = engine().mode;
    if (mode == kModeCimSimulation && hooks.registerLineRobot &&
        (!hooks.lineRobotCount || hooks.lineRobotCount(context) < kMaxSceneRobots))
        hooks.registerLineRobot(context, clump);
    if (mode == kModeCellSimulation && hooks.registerCellRobot &&
        (!hooks.cellRobotCount || hooks.cellRobotCount(context) < kMaxSceneRobots))
        hooks.registerCellRobot(context, clump);
}

// The checks of one row; false after the row's message.
bool row_is_loadable(SimWindowContext& context, const koObjectData& record, const std::string& type,
                     const std::string& name) {
    if (FindObjectType(type) < 0) {
        ShowSimMessage(4, "The type %s is not defined.", {type});
        return false;
    }
    if (FindObjectByIntID(context, record.intId)) {
        ShowSimMessage(4, "The internal id %d already exist.\nCannot load object %s from INI file.",
                       {std::to_string(record.intId), name});
        return false;
    }
    // External id 0 means that the object has none, so any number of rows may carry it. Internal
    // ids have no such exception.
    if (record.extId != 0 && FindObjectByExtID(context, record.extId)) {
        ShowSimMessage(4, "The external id %d already exist.\nCannot load object %s from INI file.",
                       {std::to_string(record.extId), name});
        return false;
    }
    return true;
}

// Turns one row into a scene object. A row that cannot be used is dropped by itself, and the rows
// after it still load.
void load_row(SimWindowContext& context, const std::string& text) {
    SceneObjectRow row;
    if (!ParseObjectRow(text, row)) return;
    koObjectData& pending = context.pendingObject;
    // An alias, not a copy: the type index set below also lands in the context's record, which the
    // builder can reach through the context and which is attached to the clump afterwards.
    pending = row.record;
    // The bounded length matters because a name or type that fills its array has no terminating
    // zero.
    const std::string type(pending.type, strnlen(pending.type, sizeof pending.type));
    const std::string name(pending.name, strnlen(pending.name, sizeof pending.name));
    // Runs ahead of the checks, so this hook also hears of rows that are then refused.
    call(scene_hooks().markCubeState, context, type, pending.intId);
    if (!row_is_loadable(context, pending, type, name)) return;
    const int index = FindObjectType(type);
    const ObjectTypeEntry* entry = ObjectTypeRow(index);
    pending.typeIndex = index;
    // A production line leaves out the types modelled by DRIVER.RWX without a message, except
    // ASRS.
    if (engine().mode == kModeCimSimulation && UpperText(entry->modelFile) == "DRIVER.RWX" && type != "ASRS") return;
    float* p = row.position;
    // Nothing is placed below the floor: a height of -0.2 becomes 0.
    if (p[1] < 0) p[1] = 0;
    // A type without a builder yields 0 and is reported just like a builder that failed.
    const RwClump clump = entry->builder ? entry->builder(context, p[0], p[1], p[2], row.heading) : 0;
    if (!clump) {
        ShowSimMessage(3, "Cannot generate %s.", {type});
        return;
    }
    if (!AttachObjectRecord(clump, pending)) {
        ShowSimMessage(3, "Cannot malloc koObjectData.");
        // The clump is not in the scene yet, so ResetScene would never find it; it has to be
        // destroyed here.
        RwDestroyClump(clump);
        return;
    }
    RwAddClumpToScene(context.scene, clump);
    // A reach above 0.01 in the catalogue is what makes a type count as a robot. Registration
    // follows the attached record and the insertion into the scene, so the hooks receive a
    // finished object.
    if (entry->reach > 0.01f) register_robot(context, clump);
    if (type == "WELDST") LinkWeldStation(context, clump);
    // The cell's machine reads its model from the capacity word until the
    // cell has its own machine models.
    const auto& models = scene_hooks().cellHasCncModels;
    if (is_cnc_machine(type) && !(models && models())) ObjectRecord(clump)->capacity = static_cast<std::int32_t>(clump);
    scene_views().render_all(context);
    // Posted for each row that became an object, with its internal id; refused rows post nothing.
    host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_CREATED, 0, pending.intId);
}

// Rows past the last one the file holds read "NULL": a Count far beyond
// them loads the same scene without asking for each missing row.
int last_row_number(const std::string& path) {
    int last = 0;
    for (const std::string& key : platform::get_profile_key_names("Objects", path)) {
        // The prefix matches in either case and needs at least one digit after it: "ob12" counts
        // as 12, while "OB" and "OBJ1" are passed over.
        if (key.size() < 3 || UpperText(key.substr(0, 2)) != "OB") continue;
        const std::string digits = key.substr(2);
        // Nine digits are at most 999999999, which fits an int, so atoi below cannot overflow.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        last = std::max(last, std::atoi(digits.c_str()));
    }
    return last;
}

bool has_folder(const std::string& name) { return name.find('/') != std::string::npos; }

}  // namespace

// The cast to unsigned char is required: toupper is undefined for the negative values a plain char
// can have for bytes above 127.
std::string UpperText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int GetFileKind(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot in front of the last slash belongs to a folder: "v1.2/scene" has no extension and is
    // of unknown kind.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kKindUnknown;
    const std::string extension = UpperText(path.substr(dot));
    if (extension == ".O2B") return kKindProductionLine;
    if (extension == ".3DC") return kKindCell;
    if (extension == ".DMO") return kKindScript;
    if (extension == ".3DO") return kKindObjects;
    return kKindUnknown;
}

// Both checks come before the assignment, so a refused path leaves the earlier scene file in
// place.
int SetSceneFile(SimWindowContext& context, const std::string& path) {
    const int kind = GetFileKind(path);
    if (kind == kKindUnknown) {
        show_error(platform::format_message("Unknown type of the file: %s", {path}));
        return 0;
    }
    if (path.size() > kMaxPathLength) {
        // Only the first 64 characters are shown, which keeps the message box readable.
        show_error(platform::format_message("The file name is too long: %s", {path.substr(0, 64) + "..."}));
        return 0;
    }
    if (kind == kKindScript) return kind;
    context.sceneFile = path;
    if (engine().resourceFolder.empty()) LocateSceneResourceDir(context);
    return kind;
}

// Fills the context's settings from the "General" section and builds from them. With no keys in
// the file, backdrop, floor and ground are shown as pictures with the default textures and the
// building is hidden.
int LoadEnvironment(SimWindowContext& context, const std::string& file) {
    EnvironmentSettings& e = context.environment;
    auto flag = [&](const char* key, int fallback) { return get_private_profile_int("General", key, fallback, file); };
    e.showBackdrop = flag("ShowBackdrop", 1);
    e.backdropIsPicture = flag("BackdropIsPicture", 1);
    e.backdropColor = flag("BackdropColor", kDefaultEnvironmentColor);
    e.backdropTexture = text_key("General", "BackdropTexture", "BackDefault", file);
    RebuildBackdrop(context);
    e.showFloor = flag("ShowFloor", 1);
    e.floorIsPicture = flag("FloorIsPicture", 1);
    e.floorColor = flag("FloorColor", kDefaultEnvironmentColor);
    e.floorTexture = text_key("General", "FloorTexture", "FloorDefault", file);
    e.showBuilding = flag("ShowBuilding", 0);
    e.wallIsPicture = flag("WallIsPicture", 1);
    e.wallColor = flag("WallColor", kDefaultEnvironmentColor);
    e.wallTexture = text_key("General", "WallTexture", "WallDefault", file);
    e.showGround = flag("ShowGround", 1);
    e.landIsPicture = flag("LandIsPicture", 1);
    e.landColor = flag("LandColor", kDefaultEnvironmentColor);
    e.landTexture = text_key("General", "LandTexture", "LandDefault", file);
    // The size has to be in the context before BuildEnvironment runs, which is why this and the
    // wall and land keys are read first.
    read_floor_size(context, file);
    BuildEnvironment(context);
    return 1;
}

// Brings the context back to an empty scene with the file's environment and cameras. Devices are
// freed while their clumps still exist and cleared once the objects are gone; keep the two hooks
// on either side of destroy_objects.
void ResetScene(SimWindowContext& context, const std::string& file) {
    const SceneHooks& hooks = scene_hooks();
    call(hooks.freeSceneDevices, context);
    destroy_objects(context);
    call(hooks.clearSceneDevices, context);
    // These handles may name clumps that were just destroyed, so they are zeroed before anything
    // below draws.
    context.envelopeClump = 0;
    context.envelopeOwner = 0;
    context.mainRobot = 0;
    context.redrawDelay = 1;
    EscapeAllViews(context);
    LoadEnvironment(context, file);
    scene_views().show_scroll_bar(context.mainView, context.mainView.scrollPosition);
    ReadCameraSection(context.mainView, file, "Camera");
    for (std::size_t n = 0; n < context.extraViews.size(); ++n) {
        // Extra views count from one in the file: the first, at index 0, reads section "Camera1".
        ReadCameraSection(context.extraViews[n], context.sceneFile, "Camera" + std::to_string(n + 1));
        scene_views().update_camera(context, context.extraViews[n]);
    }
    call(hooks.clearSceneLists, context);
    // Commands still waiting were meant for the old scene and its objects.
    DiscardQueuedCommands(context);
    // Logging stays off until LoadCellFile finds it enabled in the new file.
    context.logEnabled = 0;
    context.logFile.clear();
    scene_views().render_all(context);
    scene_views().update_camera(context, context.mainView);
    for (CameraView& view : context.extraViews) scene_views().update_camera(context, view);
}

void ResetCurrentScene(const std::string& file) {
    if (SimWindowContext* context = CurrentContext()) ResetScene(*context, file);
}

// Returns 0 only when there is no current context. Refused rows do not change the result, so 1
// does not mean that every row was loaded.
int LoadSceneObjects(const std::string& path) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    ResetScene(*context, path);
    call(scene_hooks().loadConveyers, *context, path);
    // The smaller number wins: Count=500 with OB12 as the last row asks for 12 rows, and Count=3
    // with five rows present loads three. A gap in the numbering reads "NULL".
    const int count = std::min(get_private_profile_int("Objects", "Count", 0, path), last_row_number(path));
    for (int n = 1; n <= count; ++n) {
        const std::string row =
            get_private_profile_string("Objects", "OB" + std::to_string(n), "NULL", path, kMaxObjectRow + 1);
        load_row(*context, row);
    }
    return 1;
}

// Adds the cell's own data to the plain object load. Axes, digital inputs and outputs, loaded
// parts and the welding setup come after the objects because they refer to them.
int LoadCellFile(const std::string& path) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    const SceneHooks& hooks = scene_hooks();
    SendLineMessage(context, platform::format_message(ApplicationString("LoadingFrom"), {path}));
    call(hooks.clearRobotPaths, *context);
    if (!LoadSceneObjects(path)) {
        SendLineMessage(context, platform::format_message("Cannot load %s...", {path}));
        scene_views().beep();
        return 0;
    }
    call(hooks.readRobotAxes, *context, path);
    call(hooks.readDigitalIo, *context, path);
    if (hooks.placeLoadedPart) {
        for (RwClump clump : scene_clumps(context->scene)) {
            if (ObjectRecord(clump)) hooks.placeLoadedPart(*context, clump);
        }
    }
    call(hooks.sendReinit, *context);
    call(hooks.setupWeldCell, *context);
    if (get_private_profile_int("LogFile", "MessageToErrorFile", 0, path) == 0) return 1;
    const std::string log = get_private_profile_string("LogFile", "ErrorFile", "", path, kMaxPathLength + 1);
    // Opened here only to empty the log and write its heading; the stream closes on return and the
    // context keeps just the path.
    std::ofstream out(log, std::ios::trunc);
    if (log.empty() || !out) {
        context->logEnabled = 0;
        context->logFile.clear();
        ShowSimMessage(4, "Cannot append log file %s", {log});
        // A log that cannot be opened costs a message but not the load: the scene is complete by
        // now.
        return 1;
    }
    const std::time_t now = std::time(nullptr);
    char when[64] = {};
    // The text from ctime_r needs at least 26 characters and ends in a newline, so the heading
    // below adds none.
    ctime_r(&now, when);
    out << "\n Cell Simulation  File: " << path << ", Time: " << when;
    context->logEnabled = 1;
    context->logFile = log;
    return 1;
}

// The entry for host and script loads alike. An empty name clears the scene in two of the modes
// and is refused in the others.
int SimLoad3DFile(const std::string& name, LoadOrigin origin) {
    SimWindowContext* context = CurrentContext();
    if (!context) return 0;
    EngineState& state = engine();
    if (name.empty()) {
        if (state.mode != kModeKelvast && state.mode != kModeTovrana) return 0;
        SimCameraTopViewAll();
        ResetScene(*context, state.mode == kModeKelvast ? "*.3DC" : "*.O2B");
        return 1;
    }
    // Joined as plain text, so hostFolder must end in a slash. "demo.3DC" is looked for there;
    // "cells/demo.3DC" is used as given.
    const std::string path = has_folder(name) ? name : state.hostFolder + name;
    const int kind = SetSceneFile(*context, path);
    if (kind == kKindUnknown) return 0;
    // Opening a script leaves scene and mode alone; its own LOADFILE lines come back here with the
    // script origin.
    if (kind == kKindScript) return OpenDemoScript(path);
    if (origin == LoadOrigin::script) {
        // An object file (.3DO) has no mode of its own and is loaded in whichever mode is current.
        if (kind == kKindProductionLine) state.mode = kModeCimSimulation;
        if (kind == kKindCell) state.mode = kModeCellSimulation;
    } else {
        CloseDemoScript();
    }
    // The mode decides, not the extension: a .3DO file opened during cell simulation still goes
    // through LoadCellFile.
    switch (state.mode) {
    case kModeCimSimulation:
        // The production line's own loader once it is installed; its objects meanwhile.
        if (scene_hooks().loadCimFile) return scene_hooks().loadCimFile(*context, path);
        return LoadSceneObjects(path);
    case kModeCellSimulation: return LoadCellFile(path);
    default: return LoadSceneObjects(path);
    }
}

}  // namespace ko3d
