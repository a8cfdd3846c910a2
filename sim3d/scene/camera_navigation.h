#pragma once
// The views' cameras as hosts and text commands steer them: view keys,
// Escape, next-click modes, top views, the vertical scroll bar, camera
// records, extra views and moving the target to a picked point.

#include <cstdint>
#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The camera as SetCameraPos and GetCameraPos carry it.
struct CameraPosData {
    std::int32_t viewKey = 0;  // 0 or the host window: the main view; else an extra view's window
    float CameraAngle = 0;
    float CameraYAngle = 0;
    float FixedDistance = 0;
    float Target[3] = {};
};

// Scroll-bar codes of On3DVScroll.
enum ScrollCode : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbTrack = 5 };

// 0 or the host window: the main view; an extra view's window: that view;
// null for anything else.
CameraView* ViewOfKey(SimWindowContext& context, WindowId key);

void EscapeView(CameraView& view);
void EscapeAllViews(SimWindowContext& context);
int SimEscape(WindowId key);
int SimEscapeAll();
int SimSetNextClick(WindowId key, int mode);
int SimSetNextClickAll(int mode);
int SimGetNextClick(WindowId key);

void CameraTopView(SimWindowContext& context, CameraView& view);
int SimCameraTopView(WindowId key);
int SimCameraTopViewAll();

int On3DVScroll(SimWindowContext& context, CameraView& view, int code, int position);
int SimOn3DVScroll(WindowId key, int code, int position);

// The six camera values of a view; the scroll position follows the pitch.
void SetViewCamera(SimWindowContext& context, CameraView& view, const float values[6]);
int SimSetCameraPos(const CameraPosData& data);
int SimGetCameraPos(CameraPosData& data);
int SimRenderView(WindowId key, int width, int height);
int SimSetHwndList(const WindowId* windows, int count);

// A camera section of a scene file ([Camera], [Camera<n>]) into a view.
void ReadCameraSection(CameraView& view, const std::string& file, const std::string& section);

// MOVECAMERA a b c and SETCAMERAPOS k p y d tx ty tz.
int MoveCameraCommand(SimWindowContext& context, std::string_view text);
int SetCameraPosCommand(SimWindowContext& context, std::string_view text);

// Hides (hide != 0) or shows the enclosure of the cell's first machine.
void HideCncEnclosure(SimWindowContext& context, int hide);
// The picked point becomes the view's target (1); 0 when nothing but land
// was hit.
int PickTarget(SimWindowContext& context, CameraView& view, int x, int y);
int SetFollow(SimWindowContext& context, CameraView& view, int x, int y, bool on);

}  // namespace ko3d
