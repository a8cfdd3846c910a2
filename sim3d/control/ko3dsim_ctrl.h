/*
 * Declares the class behind both of the control's interfaces, the dispatch one that scripts call
 * and the embedding one that a host uses to place it. A host may set a logo scene, then activates
 * the control, which creates the control window; Open3D adds the render window that later calls
 * work on. The object holds the two windows, the scene path and a few property values, while the
 * scene itself lives in the render window's context. Dispatch members implemented outside the
 * class reach that context through the inline helper at the end.
 */
#pragma once
// CKo3DSimCtrl: the 3D control. Its methods make its own render window
// current first, then run on that window's context; without one they
// answer 0.

#include <QPointer>
#include <string>

#include "platform/com/dispatch_table.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

class ControlWindow;

// The base class takes both interfaces, so one object answers for either, and each override below
// belongs to one of them.
class CKo3DSimCtrl : public platform::com::DispatchObject<IKo3DSim, IKo3DSimEmbedding> {
public:
    // Installs the engine's window, object, scene, machine and line hooks, which are process-wide
    // rather than held by this object.
    CKo3DSimCtrl();
    // Deletes the control window if its parent has not already done so.
    ~CKo3DSimCtrl() override;
    // The control's render window made current for the engine functions
    // that members without their own method call; null without one.
    SimWindowContext* MakeWindowCurrent() { return current(); }

    // Loads into the render window that Open3D made. Without one, or with a path that is too long,
    // it answers 0 and loads nothing.
    std::int16_t Load3DFile(const std::string& file) override;
    // `record` must point to the caller's own `koObjectData`, which the engine function receives
    // by reference; null answers 0.
    std::int16_t GetObjectData(std::int16_t intId, void* record) override;
    std::int16_t GetNewIntID() override;
    // Needs an earlier InPlaceActivate, since the container comes from the control window. Answers
    // the render window's id as a 32-bit value, or 0 on failure.
    Variant Open3D(std::int16_t mode, const std::string& file, std::int16_t reserved) override;
    // Ignored without a render window or for a negative delay.
    void SetRedrawDelay(std::int16_t delay) override;
    std::int16_t InitSerialPort() override;
    std::int16_t ExitSerialPort() override;
    // Changes the mode and loads a scene in the existing render window, whereas Open3D creates
    // one.
    std::int16_t Set3DMode(std::int16_t mode, const std::string& file) override;
    std::int16_t IsDemoRun() override;
    // Writes a zero-terminated path and answers 1, or answers 0 for a null buffer. The size of the
    // buffer cannot be checked, so the caller must provide room for the longest path and its
    // terminator.
    std::int16_t GetResourcePath(void* buffer) override;
    std::int16_t ShowBuilding(std::int16_t id, std::int16_t tag, std::int16_t show) override;
    std::int16_t SendMsg(const std::string& text, std::int16_t reserved) override;
    std::int16_t CreateAtLocation(const Variant& record, float x, float y, float z, std::int16_t render) override;
    std::int16_t CreateOnNextClick(const Variant& record) override;
    std::int16_t SetObjectName(std::int16_t intId, const std::string& name) override;
    std::string GetNewName(const std::string& base) override;
    std::int16_t SetExternalID(std::int16_t intId, std::int16_t extId) override;
    std::int16_t SetObjectColor(std::int16_t intId, std::int32_t color) override;
    // The border style is simply kept and given back; setting it repaints nothing.
    std::int16_t get_BorderStyle() override { return borderStyle_; }
    void put_BorderStyle(std::int16_t style) override { borderStyle_ = style; }
    // Scene files, environment, views and transforms (scene_methods.cpp).
    std::int16_t EscapeAll() override;
    std::int16_t SetHwndList(void* windows, std::int16_t count) override;
    std::int16_t On3DMouseMessage(const Variant& view, std::int16_t message, std::int16_t flags, std::int32_t x,
                                  std::int32_t y) override;
    void SetNextClick(const Variant& view, std::int16_t mode) override;
    std::int16_t Escape(const Variant& view) override;
    std::int16_t SetNextClickAll(std::int16_t mode) override;
    std::int16_t On3DVScroll(const Variant& view, std::int16_t code, std::int16_t position) override;
    std::int16_t CameraTopView(const Variant& view) override;
    std::int16_t CameraTopViewAll() override;
    std::int16_t GetObjectPosition(std::int16_t intId, float* x, float* y, float* z, float* heading) override;
    std::int16_t SetObjectPosition(std::int16_t intId, float x, float y, float z, float heading) override;
    std::int16_t RotateObject(std::int16_t intId, float heading) override;
    std::int16_t SetObjectCapacity(std::int16_t intId, std::int16_t capacity) override;
    std::int16_t ScaleObject(std::int16_t intId, float fx, float fy, float fz) override;
    std::int16_t Save3DFile(const std::string& file) override;
    std::int16_t RenderView(const Variant& view) override;
    std::int16_t GetNextClick(const Variant& view) override;
    std::int16_t SetFloorSize(float x, float z) override;
    std::int16_t SetObjectTecxture(const std::string& item, const std::string& file) override;
    std::int16_t GetFloorSize(float* x, float* z) override;
    std::int16_t SaveCameraPos() override;
    std::int16_t SetCameraPos(void* record) override;
    std::int16_t GetCameraPos(void* record) override;
    std::int16_t StopDemoFile(const std::string& file) override;
    std::int16_t GetObjectDataName(const std::string& name, void* record) override;
    std::int16_t DrawToDC(std::int64_t painter, std::int32_t left, std::int32_t top, std::int32_t width,
                          std::int32_t height, std::int32_t reserved) override;
    std::int16_t MoveClump(std::int16_t intId, std::int16_t tag, float ax, float ay, float az, float value,
                           std::int16_t rotate, std::int16_t replace) override;
    std::int16_t SaveCameraPosExt(const std::string& name, std::int16_t number) override;
    std::int16_t GetPickedRecord(const Variant& view, void* record, std::int16_t x, std::int16_t y) override;
    std::int16_t Set3DEnvironment(void* record) override;
    void AboutBox() override;

    // Must be set before InPlaceActivate, which reads it once; a later change opens no scene by
    // itself.
    void put_Logo3D(const std::string& sceneFile) override { logo3D_ = sceneFile; }
    std::string get_Logo3D() override { return logo3D_; }
    void InPlaceActivate(QWidget* parent) override;
    // Null before activation, and null again once the widget has been destroyed.
    QWidget* ControlWindow() override;
    QWidget* RenderWindow() override;
    void SetDevices(const std::vector<std::string>& devices) override;
    // The handler goes to the engine's message box sink and is not kept in this object.
    void SetMessageBoxHandler(SimBoxHandler handler) override;

    // The scene file the control shows; empty: the logo bitmap is drawn.
    const std::string& sceneFileName() const { return sceneFile_; }

private:
    // Makes the control's render window current; its context or null.
    SimWindowContext* current();
    // Stores the path and repaints the control window; false, with a message shown, when the path
    // is too long.
    bool store_scene_file(const std::string& file);

    // Guarded pointers, because a parent widget may destroy either window first; they then read as
    // null instead of dangling.
    QPointer<QWidget> controlWindow_;
    QPointer<QWidget> renderWindow_;
    // Changed through `store_scene_file`, which keeps the length limit and the repaint together;
    // assigning it directly would bypass both.
    std::string sceneFile_;
    std::string logo3D_;
    std::int16_t borderStyle_ = 0;
};

// For the dispatch members that call engine functions directly: the
// control's own render window made current, so that a second control's
// window never answers for it; null without a window.
inline SimWindowContext* MakeControlWindowCurrent(IKo3DSim& control) {
    // An `IKo3DSim` that is not this class gives null, and the current context is then left as it
    // was. The caller must test for null before it calls engine functions.
    auto* ctrl = dynamic_cast<CKo3DSimCtrl*>(&control);
    return ctrl ? ctrl->MakeWindowCurrent() : nullptr;
}

}  // namespace ko3d
