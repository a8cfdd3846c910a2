/*
 * Creates and frees the simulation context of a render window and, through the engine state's
 * count of open windows, opens and closes the 3D engine shared by them. Creation goes from engine
 * to camera, scene, lights and remaining fields, and each failure undoes what was made before it.
 * Only a finished context is counted and becomes the most recent one. Destruction releases the
 * context's engine objects first and lowers the count afterwards.
 */
#include "sim3d/control/window_context.h"

#include "sim3d/scene/environment.h"

#include "platform/time/clock.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/window_host_sink.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_model_library.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/line/line_state.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/welding/weld_state.h"

namespace ko3d {
namespace {

std::vector<std::string>& devices() {
    static std::vector<std::string> list{"MSWindows", "MSWindowsWinG", "NullDevice"};
    return list;
}

void show_box(const std::string& text) {
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = text;
    box.style = SimBoxStyle::error;
    host_sink().show_message_box(box);
}

bool open_engine() {
    // The first device that opens wins. Each one that fails shows its own box before the next is
    // tried, so a box doesn't mean that opening failed as a whole: it may be followed by success
    // on the second device.
    for (const std::string& device : devices()) {
        if (RwOpen(device.c_str())) return true;
        show_box("Can't open 3D engine. DevName - " + device);
    }
    return false;
}

// A failed creation closes the engine only when no other window draws on it.
void close_engine_unless_used() {
    // The window being created is not yet counted, so 0 here means that no finished window needs
    // the engine.
    if (engine().openWindows == 0) RwClose();
}

bool create_lights(SimWindowContext& context) {
    const RwLight first = RwCreateLight(rwDIRECTIONAL, 0.5f, 0.6f, 0.3f, 1.0f);
    const RwLight second = RwCreateLight(rwDIRECTIONAL, -0.5f, -0.6f, -0.3f, 1.0f);
    // If either light is missing or can't be added, both are destroyed here; the scene is left for
    // the caller to destroy.
    if (!first || !second || !RwAddLightToScene(context.scene, first) || !RwAddLightToScene(context.scene, second)) {
        if (first) RwDestroyLight(first);
        if (second) RwDestroyLight(second);
        return false;
    }
    context.light = second;
    return true;
}

void destroy_camera(RwCamera camera) {
#if KO3D_SCENE_CAMERAS
    if (camera) RwDestroyCamera(camera);
#else
    (void)camera;
#endif
}

}  // namespace

void InstallWindowServices() {
    EngineState& state = engine();
    static RwlSceneObjects sceneObjects;
    static RwlModelLibrary models;
    // Only empty slots are filled, so a host's own services stay and repeated calls change
    // nothing. The defaults are static objects because the engine state keeps bare pointers to
    // them.
    if (!state.host) state.host = &window_host_sink();
    if (!state.views) state.views = &window_scene_views();
    if (!state.sceneObjects) state.sceneObjects = &sceneObjects;
    if (!state.models) state.models = &models;
}

void set_sim_devices(std::vector<std::string> list) { devices() = std::move(list); }
const std::vector<std::string>& sim_devices() { return devices(); }

std::unique_ptr<SimWindowContext> CreateWindowContext(WindowId window, int clientWidth, int clientHeight) {
    EngineState& state = engine();
    InstallWindowServices();
    // Must come before the camera and scene calls, which need an open engine. Later windows find
    // the count above 0 and skip it.
    if (state.openWindows == 0 && !open_engine()) return nullptr;
    auto context = std::make_unique<SimWindowContext>();
    context->mainView.window = window;
    bool cameraFailed = false;
    context->mainView.camera = CreateViewCamera(clientWidth, clientHeight, &cameraFailed);
    if (cameraFailed) {
        close_engine_unless_used();
        return nullptr;
    }
    context->scene = RwCreateScene();
    if (!context->scene) {
        destroy_camera(context->mainView.camera);
        close_engine_unless_used();
        show_box("Error creating the scene !");
        return nullptr;
    }
    if (!create_lights(*context)) {
        // Undone in reverse: scene, camera, then the engine if unused. The box comes last, when
        // nothing half made is left.
        RwDestroyScene(context->scene);
        destroy_camera(context->mainView.camera);
        close_engine_unless_used();
        show_box("Error creating the light source !");
        return nullptr;
    }
    const RwCamera camera = context->mainView.camera;
    // Puts the main view back to its default values, carrying over just its window and camera.
    context->mainView = CameraView{};
    context->mainView.window = window;
    context->mainView.camera = camera;
    if (!InitWindowContext(*context)) {
        RwDestroyScene(context->scene);
        destroy_camera(camera);
        close_engine_unless_used();
        return nullptr;
    }
    // Reached after every step has succeeded, so a failed creation is neither counted nor left
    // behind as a dangling pointer.
    state.mostRecent = context.get();
    ++state.openWindows;
    return context;
}

bool InitWindowContext(SimWindowContext& context) {
    context.floorSize[0] = context.floorSize[1] = 8.0f;
    context.extraViews.clear();
    context.hostWindow = 0;
    context.floorClump = context.landClump = 0;
    context.sceneFile.clear();
    context.logFile.clear();
    context.logEnabled = 0;
    // The one creation here whose failure ends the setup. The probe camera and probe matrix below
    // may stay null, and FreeWindowContext tests for that.
    context.workMatrix = RwCreateMatrix();
    if (!context.workMatrix) {
        ShowSimMessage(5, "Matrix is NULL - Can't initiate world !!");
        return false;
    }
    context.initState = kInitSendNothing;
#if KO3D_SCENE_CAMERAS
    context.probeCamera = RwCreateCamera(100, 100);
    if (context.probeCamera) {
        RwSetCameraViewwindow(context.probeCamera, 0.01f, 0.01f);
        RwSetCameraNearClipping(context.probeCamera, 0.051f);
    }
#endif
    context.probeMatrix = RwCreateMatrix();
    context.createdTick = platform::tick_count();
    context.redrawDelay = 1;
    ResetRobotTasks(context);
    // A context made at the address of a closed one starts without its conveyors and line.
    ForgetConveyorState(context);
    ForgetLineState(context);
    return true;
}

void FreeWindowContext(std::unique_ptr<SimWindowContext> context) {
    if (!context) return;
    // The scene's objects go with the scene; its environment and backdrop first.
    FreeEnvironment(*context);
    if (context->workMatrix) RwDestroyMatrix(context->workMatrix);
    if (context->probeMatrix) RwDestroyMatrix(context->probeMatrix);
    destroy_camera(context->probeCamera);
    if (context->scene) RwDestroyScene(context->scene);
    destroy_camera(context->mainView.camera);
    for (const CameraView& view : context->extraViews) destroy_camera(view.camera);
    // These records are looked up by the context, so they are dropped while it still exists; the
    // unique_ptr deletes it when the function returns.
    ForgetCellState(*context);
    ForgetWeldState(*context);
    ForgetConveyorState(*context);
    ForgetLineState(*context);
    EngineState& state = engine();
    // The engine state holds bare pointers to contexts; both are cleared if they point to this
    // one.
    if (state.mostRecent == context.get()) state.mostRecent = nullptr;
    if (state.current == context.get()) state.current = nullptr;
}

void OnRenderWindowDestroy(std::unique_ptr<SimWindowContext> context) {
    if (!context) return;
    if (context->active) {
        context->active = 0;
        FreeWindowContext(std::move(context));
    }
    EngineState& state = engine();
    // Lowered after the context was freed, because its camera, scene and matrices must be
    // destroyed while the engine is open. With two windows the first close goes from 2 to 1 and
    // keeps the engine; the second reaches 0. A null context returned earlier, as it was never
    // counted.
    if (--state.openWindows == 0) RwClose();
}

}  // namespace ko3d
