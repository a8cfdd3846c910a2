#pragma once
// Drawing the views of a render window: each view's camera renders the
// scene into its picture, and the view's window shows the picture with the
// overlays over it when it paints.

#include "sim3d/engine/scene_objects.h"
#include "sim3d/engine/sim_window_context.h"

class QPainter;

namespace ko3d {

// True where the scene library has cameras; before that, views keep their
// fields and windows paint the cell's background.
bool scene_cameras_available();

// A camera as large as the screen, set up for the window's client size;
// 0 with a message box (and the engine closed by the caller) on failure.
RwCamera CreateViewCamera(int clientWidth, int clientHeight, bool* failed);
void SetViewViewport(RwCamera camera, int width, int height);

void RenderCameraView(SimWindowContext& context, CameraView& view);
// Places the view's camera from its angles, distance and target, then renders.
void UpdateViewCamera(SimWindowContext& context, CameraView& view);
void UpdateAllViewCameras(SimWindowContext& context);
// 0 or the host window: the main view; else the extra view drawing into window.
CameraView* FindViewByWindow(SimWindowContext& context, WindowId window);
// What a view's window paints: the camera's picture, then the overlays.
void PaintCameraView(SimWindowContext& context, CameraView& view, QPainter& painter);

// The engine's RenderAllViews: the main view, the extra views in order, and
// every camera's viewport invalidated for a whole repaint next time.
class WindowSceneViews : public SceneViews {
public:
    void render_all(SimWindowContext& context) override;
    // The views' windows: cursors, scroll bar, capture, size (view_windows.cpp).
    void render_view(SimWindowContext& context, CameraView& view) override;
    void update_camera(SimWindowContext& context, CameraView& view) override;
    void show_scroll_bar(CameraView& view, int position) override;
    void set_cursor(CameraView& view, const char* name) override;
    void capture_mouse(CameraView& view, bool on) override;
    bool screen_rect(const CameraView& view, int rect[4]) override;
    void resize_view(SimWindowContext& context, CameraView& view, int width, int height) override;
    void set_viewport(CameraView& view, int width, int height) override;
    bool create_view_camera(CameraView& view) override;
    void release_view(CameraView& view) override;
    void beep() override;
    int renders = 0;  // views rendered so far, for those who watch
};
WindowSceneViews& window_scene_views();

}  // namespace ko3d
