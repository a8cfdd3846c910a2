// The control's members for scene files, the environment, the views and
// object transforms: each makes the control's render window current and
// hands over to the scene engine functions.
#include <QPainter>
#include <QWidget>

#include "sim3d/control/ko3dsim_ctrl.h"
#include "sim3d/control/render_views.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/mouse_navigation.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_saving.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

using I16 = std::int16_t;

// A view key as a host passes it: a window handle in an integer variant,
// or an empty variant for the main view.
WindowId key_of(const Variant& value) {
    std::int64_t key = 0;
    // A by-reference variant is followed before the test for empty. A value that does not convert
    // also gives 0, so a bad key addresses the main view and raises no error.
    if (value.deref().is_empty() || platform::com::failed(value.to(key))) return 0;
    return static_cast<WindowId>(key);
}

// Narrows to the 16 bits of the interface; an engine answer of 65536 would arrive as 0.
I16 result(int value) { return static_cast<I16>(value); }

template <class Record>
Record* record_at(void* address) {
    // Reinterprets the host's raw address without any check of size or type, so the host's record
    // must have exactly the layout of Record. Callers test for null before they dereference the
    // outcome.
    return static_cast<Record*>(address);
}

}  // namespace

// The pattern of most members here: current() selects the control's window, and when it yields
// null the engine is not called and the answer is 0.
I16 CKo3DSimCtrl::EscapeAll() { return current() ? result(SimEscapeAll()) : 0; }

I16 CKo3DSimCtrl::SetHwndList(void* windows, I16 count) {
    if (!current()) return 0;
    // A null list is passed with count 0 whatever the host said, so that its elements are not
    // read.
    return result(SimSetHwndList(static_cast<const WindowId*>(windows), windows ? count : 0));
}

I16 CKo3DSimCtrl::On3DMouseMessage(const Variant& view, I16 message, I16 flags, std::int32_t x, std::int32_t y) {
    if (!current()) return 0;
    // Going through uint16_t prevents sign extension: flags of 0x8008 arrive as a negative short
    // and would otherwise become 0xFFFF8008. The coordinates stay signed, since a point may lie
    // left of or above the view.
    return result(SimOn3DMouseMessage(key_of(view), static_cast<std::uint16_t>(message),
                                      static_cast<std::uint16_t>(flags), x, y));
}

void CKo3DSimCtrl::SetNextClick(const Variant& view, I16 mode) {
    // There is no return value, so a host cannot tell from this call that the control had no
    // window.
    if (current()) SimSetNextClick(key_of(view), mode);
}

I16 CKo3DSimCtrl::Escape(const Variant& view) { return current() ? result(SimEscape(key_of(view))) : 0; }
I16 CKo3DSimCtrl::SetNextClickAll(I16 mode) { return current() ? result(SimSetNextClickAll(mode)) : 0; }

I16 CKo3DSimCtrl::On3DVScroll(const Variant& view, I16 code, I16 position) {
    return current() ? result(SimOn3DVScroll(key_of(view), code, position)) : 0;
}

I16 CKo3DSimCtrl::CameraTopView(const Variant& view) { return current() ? result(SimCameraTopView(key_of(view))) : 0; }
I16 CKo3DSimCtrl::CameraTopViewAll() { return current() ? result(SimCameraTopViewAll()) : 0; }

I16 CKo3DSimCtrl::GetObjectPosition(I16 intId, float* x, float* y, float* z, float* heading) {
    // Without a window the four outputs keep whatever the caller had in them.
    return current() ? result(SimGetObjectPosition(intId, x, y, z, heading)) : 0;
}

I16 CKo3DSimCtrl::SetObjectPosition(I16 intId, float x, float y, float z, float heading) {
    return current() ? result(SimSetObjectPosition(intId, x, y, z, heading)) : 0;
}

I16 CKo3DSimCtrl::RotateObject(I16 intId, float heading) {
    return current() ? result(SimRotateObject(intId, heading)) : 0;
}

I16 CKo3DSimCtrl::SetObjectCapacity(I16 intId, I16 capacity) {
    return current() ? result(SimSetObjectCapacity(intId, capacity)) : 0;
}

I16 CKo3DSimCtrl::ScaleObject(I16 intId, float fx, float fy, float fz) {
    return current() ? result(SimScaleObject(intId, fx, fy, fz)) : 0;
}

I16 CKo3DSimCtrl::Save3DFile(const std::string& file) { return current() ? result(SimSave3DFile(file)) : 0; }

// Resolves the view here only to find the widget that gives the picture its size; the engine is
// then handed the key, not the view.
I16 CKo3DSimCtrl::RenderView(const Variant& view) {
    SimWindowContext* context = current();
    if (!context) return 0;
    const WindowId key = key_of(view);
    CameraView* target = ViewOfKey(*context, key);
    // A key that matches no view of this window answers 0, the same as a control without a window.
    if (!target) return 0;
    // The main view takes the container's client size, an extra view its own window's.
    QWidget* sized = target == &context->mainView ? ui::window_of(context->hostWindow) : ui::window_of(target->window);
    // If the widget is no longer registered, the size passed on is 0 by 0.
    const int width = sized ? sized->width() : 0, height = sized ? sized->height() : 0;
    return result(SimRenderView(key, width, height));
}

I16 CKo3DSimCtrl::GetNextClick(const Variant& view) { return current() ? result(SimGetNextClick(key_of(view))) : 0; }
I16 CKo3DSimCtrl::SetFloorSize(float x, float z) { return current() ? result(SimSetFloorSize(x, z)) : 0; }

I16 CKo3DSimCtrl::SetObjectTecxture(const std::string& item, const std::string& file) {
    return current() ? result(SimSetObjectTecxture(item.c_str(), file.c_str())) : 0;
}

I16 CKo3DSimCtrl::GetFloorSize(float* x, float* z) { return current() ? result(SimGetFloorSize(x, z)) : 0; }
I16 CKo3DSimCtrl::SaveCameraPos() { return current() ? result(SimSaveCameraPos()) : 0; }

I16 CKo3DSimCtrl::SetCameraPos(void* record) {
    // current() comes first, so the window is made current even when the record is null and the
    // call answers 0. The record is dereferenced only after both tests.
    return current() && record ? result(SimSetCameraPos(*record_at<CameraPosData>(record))) : 0;
}

I16 CKo3DSimCtrl::GetCameraPos(void* record) {
    return current() && record ? result(SimGetCameraPos(*record_at<CameraPosData>(record))) : 0;
}

// A control without a window stops nothing: the running script is another control's.
I16 CKo3DSimCtrl::StopDemoFile(const std::string&) {
    if (!current()) return 0;
    // Takes no context, as there is one running script for all windows. The answer is 1 whether or
    // not a script was open.
    CloseDemoScript();
    return 1;
}

I16 CKo3DSimCtrl::GetObjectDataName(const std::string& name, void* record) {
    return current() && record ? result(SimGetObjectDataName(name, *record_at<koObjectData>(record))) : 0;
}

// The device context is the address of the host's painter.
I16 CKo3DSimCtrl::DrawToDC(std::int64_t painter, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    SimWindowContext* context = current();
    // The host passes a pointer as a 64-bit integer, so the painter must live in this same process
    // and stay valid during the call.
    auto* target = reinterpret_cast<QPainter*>(static_cast<std::intptr_t>(painter));
    if (!context || !target || !context->mainView.camera) return 0;
    return result(RwShowCameraImage(context->mainView.camera, target));
}

I16 CKo3DSimCtrl::MoveClump(I16 intId, I16 tag, float ax, float ay, float az, float value, I16 rotate, I16 replace) {
    return current() ? result(SimMoveClump(intId, tag, ax, ay, az, value, rotate, replace)) : 0;
}

I16 CKo3DSimCtrl::SaveCameraPosExt(const std::string& name, I16 number) {
    return current() ? result(SimSaveCameraPosExt(name, number)) : 0;
}

I16 CKo3DSimCtrl::GetPickedRecord(const Variant& view, void* record, I16 x, I16 y) {
    SimWindowContext* context = current();
    // A non-null target implies a non-null context, which is why the test below leaves the context
    // out and the scene can still be read from it.
    CameraView* target = context ? ViewOfKey(*context, key_of(view)) : nullptr;
    if (!target || !record || !target->camera) return 0;
    auto* pick = record_at<RwPickRecord>(record);
    *pick = RwPickRecord{};
    // The record was cleared first, so a pick that hits nothing leaves it blank. The answer is 1
    // in that case too; the host must look into the record to tell a hit from a miss.
    RwPickScene(context->scene, x, y, target->camera, pick);
    return 1;
}

I16 CKo3DSimCtrl::Set3DEnvironment(void* record) {
    return current() && record ? result(SimSet3DEnvironment(*record_at<EnvironmentData>(record))) : 0;
}

}  // namespace ko3d
