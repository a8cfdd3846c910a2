/*
 * Renders the scene through each view's camera and brings the picture with its overlays to the
 * view's window. An update places the camera from angles, distance and target, then renders; a
 * render first lets a followed vertex move the target. Showing the picture is a separate step,
 * done in the window's paint. Where KO3D_SCENE_CAMERAS is off, the camera work drops out, but
 * follow mode, the render count and window painting go on.
 */
#include "sim3d/control/render_views.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

#include "sim3d/control/sim_hooks.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

constexpr double kRadiansPerDegree = 0.01745328888888889;  // pi taken as 3.141592
constexpr float kFollowStep = 0.0005f;

void place_camera(CameraView& view);

// Follow mode: the target moves with the followed vertex once it moved by
// the step or more on any axis.
void follow_target(SimWindowContext& context, CameraView& view) {
    RwClump clump = view.followedClump;
    int vertex = view.followedVertex;
    // A followed part takes precedence over a followed clump and is looked up by its id on each
    // render, so a part that has been removed is noticed.
    if (view.followedPartId != 0) {
        clump = FindObjectByExtID(context, view.followedPartId);
        vertex = 1;
        // The part is gone: follow mode ends and all its fields are cleared, while the camera
        // stays where it was.
        if (clump == 0) {
            view.follow = 0;
            view.followedClump = 0;
            view.followedVertex = 0;
            view.followedPartId = 0;
            return;
        }
    }
    RwV3d local;
    // A failed lookup leaves follow mode on, so the next render tries again.
    if (!RwGetClumpVertex(clump, vertex, &local)) return;
    const RwMatrix ltm = RwScratchMatrix();
    RwV3d world;
    if (!RwGetClumpLTM(clump, ltm) || !RwTransformPoint(&local, ltm, &world)) return;
    // Compared with the target, not with the last frame, so slow drift adds up: at 0.0002 a frame
    // the camera moves on the third, at 0.0006.
    if (std::fabs(world.x - view.Target[0]) < kFollowStep && std::fabs(world.y - view.Target[1]) < kFollowStep &&
        std::fabs(world.z - view.Target[2]) < kFollowStep)
        return;
    view.Target[0] = world.x;
    view.Target[1] = world.y;
    view.Target[2] = world.z;
    // Places the camera without rendering, because RenderCameraView is the caller and goes on to
    // render; UpdateViewCamera here would recurse.
    place_camera(view);
}

void place_camera(CameraView& view) {
#if KO3D_SCENE_CAMERAS
    if (!view.camera) return;
    const double p = view.CameraAngle * kRadiansPerDegree;
    const double y = view.CameraYAngle * kRadiansPerDegree;
    const double d = view.FixedDistance;
    const RwMatrix turn = RwScratchMatrix();
    RwIdentityMatrix(turn);
    // rwREPLACE discards the earlier orientation, so turns do not add up from one placement to the
    // next.
    RwRotateMatrix(turn, 0, 1, 0, 180.0f, rwREPLACE);
    RwTransformCamera(view.camera, turn, rwREPLACE);
    // A point on a sphere around the target. With distance 10 and both angles 0 the camera stands
    // 10 along +z; a CameraYAngle of 90 puts it along +x, a CameraAngle of 90 straight above.
    RwSetCameraPosition(view.camera, static_cast<RwReal>(view.Target[0] + d * std::sin(y) * std::cos(p)),
                        static_cast<RwReal>(view.Target[1] + d * std::sin(p)),
                        static_cast<RwReal>(view.Target[2] + d * std::cos(y) * std::cos(p)));
    // Pointing depends on where the camera stands, so it follows the position.
    RwPointCamera(view.camera, view.Target[0], view.Target[1], view.Target[2]);
#else
    (void)view;
#endif
}

}  // namespace

bool scene_cameras_available() { return KO3D_SCENE_CAMERAS != 0; }

RwCamera CreateViewCamera(int clientWidth, int clientHeight, bool* failed) {
    *failed = false;
#if KO3D_SCENE_CAMERAS
    constexpr int kScreenWidth = 1920, kScreenHeight = 1200;
    // The camera gets its full size once; resizing the window then changes the viewport and needs
    // no new camera.
    const RwCamera camera = RwCreateCamera(kScreenWidth, kScreenHeight);
    if (!camera) {
        *failed = true;
        SimMessageBox box;
        box.caption = "Ko3DSim";
        box.text = RwGetError() == rwNOMEMORY ? "Insufficient memory. Can't Create Camera !" : "Can't Create Camera !";
        box.style = SimBoxStyle::error;
        host_sink().show_message_box(box);
        return 0;
    }
    RwSetCameraNearClipping(camera, 0.025f);
    RwSetCameraBackColor(camera, 0.6f, 0.6f, 0.6f);
    RwSetCameraBackdropOffset(camera, 0, 0);
    RwSetCameraBackdropViewportRect(camera, 0, 0, kScreenWidth, kScreenHeight);
    SetViewViewport(camera, clientWidth, clientHeight);
    return camera;
#else
    (void)clientWidth;
    (void)clientHeight;
    // A 0 with failed left false means the build has no cameras, which callers can tell from a
    // camera that could not be made.
    return 0;
#endif
}

void SetViewViewport(RwCamera camera, int width, int height) {
#if KO3D_SCENE_CAMERAS
    // A window without area keeps its former viewport, which also rules out a division by zero
    // below.
    if (!camera || width <= 0 || height <= 0) return;
    RwSetCameraViewport(camera, 0, 0, width, height);
    // The longer side keeps 0.6 and the shorter shrinks in proportion, so shapes are not
    // stretched: 800 x 400 gives 0.6 by 0.3.
    if (width == height) {
        RwSetCameraViewwindow(camera, 0.6f, 0.6f);
    } else if (height > width) {
        RwSetCameraViewwindow(camera, 0.6f * static_cast<float>(width) / static_cast<float>(height), 0.6f);
    } else {
        RwSetCameraViewwindow(camera, 0.6f, 0.6f * static_cast<float>(height) / static_cast<float>(width));
    }
#else
    (void)camera;
    (void)width;
    (void)height;
#endif
}

void RenderCameraView(SimWindowContext& context, CameraView& view) {
    // While rendering is off nothing happens at all: no following, no count and no repaint.
    if (!engine().renderingOn) return;
    // Comes before the drawing so that this picture already shows the moved target.
    if (view.follow) follow_target(context, view);
#if KO3D_SCENE_CAMERAS
    QWidget* window = ui::window_of(view.window);
    if (view.camera && RwBeginCameraUpdate(view.camera, window)) {
        RwClearCameraViewport(view.camera);
        RwRenderScene(context.scene);
        RwEndCameraUpdate(view.camera);
    }
#endif
    // Counted even when the view has no camera or window.
    ++window_scene_views().renders;
    QWidget* shown = ui::window_of(view.window);
    if (!shown) return;
    // A host's extra view asks for its render while it paints: it is shown
    // the picture there and then. Asking it for another paint instead would
    // leave it unpainted and repaint it for ever.
    if (shown->testAttribute(Qt::WA_WState_InPaintEvent)) {
        QPainter painter(shown);
        PaintCameraView(context, view, painter);
    } else {
        // Queues a paint and returns, so several renders in a row may end in a single paint.
        shown->update();
    }
}

void UpdateViewCamera(SimWindowContext& context, CameraView& view) {
    place_camera(view);
    RenderCameraView(context, view);
}

void UpdateAllViewCameras(SimWindowContext& context) {
    UpdateViewCamera(context, context.mainView);
    for (CameraView& view : context.extraViews) UpdateViewCamera(context, view);
}

CameraView* FindViewByWindow(SimWindowContext& context, WindowId window) {
    // Callers have to expect null for a window that belongs to no view.
    if (window == 0 || window == context.hostWindow || window == context.mainView.window) return &context.mainView;
    for (CameraView& view : context.extraViews) {
        if (view.window == window) return &view;
    }
    return nullptr;
}

void PaintCameraView(SimWindowContext& context, CameraView& view, QPainter& painter) {
    // The same grey as the camera's background, so a view without a camera looks like an empty
    // scene.
    painter.fillRect(painter.window(), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
#if KO3D_SCENE_CAMERAS
    if (view.camera) RwShowCameraImage(view.camera, &painter);
#endif
    // Drawn last, or the camera's picture would cover them.
    if (sim_hooks().drawOverlays) sim_hooks().drawOverlays(context, view, painter);
}

void WindowSceneViews::render_all(SimWindowContext& context) {
    RenderCameraView(context, context.mainView);
    for (CameraView& view : context.extraViews) RenderCameraView(context, view);
#if KO3D_SCENE_CAMERAS
    // Invalidated after all views have rendered, so the whole viewport is repainted next time.
    if (context.mainView.camera) RwInvalidateCameraViewport(context.mainView.camera);
    for (CameraView& view : context.extraViews) {
        if (view.camera) RwInvalidateCameraViewport(view.camera);
    }
#endif
}

WindowSceneViews& window_scene_views() {
    // One instance for the whole program, made at first use, so the render count covers all
    // windows.
    static WindowSceneViews views;
    return views;
}

}  // namespace ko3d
