#pragma once
// The 3D control's interfaces: the dispatch interface _DKo3DSim (its table
// of dispatch ids 1..76, -504 and -552), the embedding interface through
// which a host activates the control in place, and the empty property page.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/dispatch_table.h"
#include "sim3d/engine/host_sink.h"

namespace ko3d {

using platform::com::DispatchTable;
using platform::com::Guid;
using platform::com::IDispatch;
using platform::com::IUnknown;
using platform::com::Variant;

inline constexpr char kClsidKo3DSimCtrl[] = "{24676C66-7F08-11D3-B961-00105AE19AC8}";
inline constexpr char kClsidKo3DSimPropPage[] = "{24676C67-7F08-11D3-B961-00105AE19AC8}";
inline constexpr char kProgIdKo3DSimCtrl[] = "KO3DSIM.Ko3DSimCtrl.1";

// The members with their own code; every other member of the table answers
// 0 until the Part it belongs to is built.
class IKo3DSim : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from("{24676C64-7F08-11D3-B961-00105AE19AC8}");
    static const DispatchTable<IKo3DSim>& dispatch_table();

    virtual std::int16_t Load3DFile(const std::string& file) = 0;
    virtual std::int16_t GetObjectData(std::int16_t intId, void* record) = 0;
    virtual std::int16_t GetNewIntID() = 0;
    virtual Variant Open3D(std::int16_t mode, const std::string& file, std::int16_t reserved) = 0;
    virtual void SetRedrawDelay(std::int16_t delay) = 0;
    virtual std::int16_t InitSerialPort() = 0;
    virtual std::int16_t ExitSerialPort() = 0;
    virtual std::int16_t Set3DMode(std::int16_t mode, const std::string& file) = 0;
    virtual std::int16_t IsDemoRun() = 0;
    virtual std::int16_t GetResourcePath(void* buffer) = 0;
    virtual std::int16_t ShowBuilding(std::int16_t id, std::int16_t tag, std::int16_t show) = 0;
    virtual std::int16_t SendMsg(const std::string& text, std::int16_t reserved) = 0;
    // Scene objects of the catalogue: a record is a pointer to the caller's
    // 144-byte koObjectData, or its text form (ParseObjectRecordText).
    virtual std::int16_t CreateAtLocation(const Variant& record, float x, float y, float z, std::int16_t render) = 0;
    virtual std::int16_t CreateOnNextClick(const Variant& record) = 0;
    virtual std::int16_t SetObjectName(std::int16_t intId, const std::string& name) = 0;
    virtual std::string GetNewName(const std::string& base) = 0;
    virtual std::int16_t SetExternalID(std::int16_t intId, std::int16_t extId) = 0;
    virtual std::int16_t SetObjectColor(std::int16_t intId, std::int32_t color) = 0;
    // Scene files, environment, views and object transforms: a view is
    // named by a window handle (0 or the host window: the main view); a
    // record is the address of the caller's record.
    virtual std::int16_t EscapeAll() = 0;
    virtual std::int16_t SetHwndList(void* windows, std::int16_t count) = 0;
    virtual std::int16_t On3DMouseMessage(const Variant& view, std::int16_t message, std::int16_t flags, std::int32_t x,
                                          std::int32_t y) = 0;
    virtual void SetNextClick(const Variant& view, std::int16_t mode) = 0;
    virtual std::int16_t Escape(const Variant& view) = 0;
    virtual std::int16_t SetNextClickAll(std::int16_t mode) = 0;
    virtual std::int16_t On3DVScroll(const Variant& view, std::int16_t code, std::int16_t position) = 0;
    virtual std::int16_t CameraTopView(const Variant& view) = 0;
    virtual std::int16_t CameraTopViewAll() = 0;
    virtual std::int16_t GetObjectPosition(std::int16_t intId, float* x, float* y, float* z, float* heading) = 0;
    virtual std::int16_t SetObjectPosition(std::int16_t intId, float x, float y, float z, float heading) = 0;
    virtual std::int16_t RotateObject(std::int16_t intId, float heading) = 0;
    virtual std::int16_t SetObjectCapacity(std::int16_t intId, std::int16_t capacity) = 0;
    virtual std::int16_t ScaleObject(std::int16_t intId, float fx, float fy, float fz) = 0;
    virtual std::int16_t Save3DFile(const std::string& file) = 0;
    virtual std::int16_t RenderView(const Variant& view) = 0;
    virtual std::int16_t GetNextClick(const Variant& view) = 0;
    virtual std::int16_t SetFloorSize(float x, float z) = 0;
    virtual std::int16_t SetObjectTecxture(const std::string& item, const std::string& file) = 0;
    virtual std::int16_t GetFloorSize(float* x, float* z) = 0;
    virtual std::int16_t SaveCameraPos() = 0;
    virtual std::int16_t SetCameraPos(void* record) = 0;
    virtual std::int16_t GetCameraPos(void* record) = 0;
    virtual std::int16_t StopDemoFile(const std::string& file) = 0;
    virtual std::int16_t GetObjectDataName(const std::string& name, void* record) = 0;
    virtual std::int16_t DrawToDC(std::int64_t painter, std::int32_t left, std::int32_t top, std::int32_t width,
                                  std::int32_t height, std::int32_t reserved) = 0;
    virtual std::int16_t MoveClump(std::int16_t intId, std::int16_t tag, float ax, float ay, float az, float value,
                                   std::int16_t rotate, std::int16_t replace) = 0;
    virtual std::int16_t SaveCameraPosExt(const std::string& name, std::int16_t number) = 0;
    virtual std::int16_t GetPickedRecord(const Variant& view, void* record, std::int16_t x, std::int16_t y) = 0;
    virtual std::int16_t Set3DEnvironment(void* record) = 0;
    virtual std::int16_t get_BorderStyle() = 0;
    virtual void put_BorderStyle(std::int16_t style) = 0;
    virtual void AboutBox() = 0;
};

using SimBoxHandler = std::function<int(const SimMessageBox& box)>;

// In-place activation by a host: the control window becomes a child of the
// host's widget, sized to it.
class IKo3DSimEmbedding : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{6C0F3D21-5B7E-4C55-9A1E-3D0B7F2A9E41}");

    virtual void put_Logo3D(const std::string& sceneFile) = 0;
    virtual std::string get_Logo3D() = 0;
    // Creation: with a Logo3D, "Please wait while 3D initializes." is shown
    // around Open3D(3, Logo3D, 1).
    virtual void InPlaceActivate(QWidget* parent) = 0;
    virtual QWidget* ControlWindow() = 0;
    virtual QWidget* RenderWindow() = 0;
    // The devices the first render window tries, in order.
    virtual void SetDevices(const std::vector<std::string>& devices) = 0;
    // Where the engine's message boxes go (null: shown modally).
    virtual void SetMessageBoxHandler(SimBoxHandler handler) = 0;
};

// The property page: a page without controls of its own.
class IKo3DSimPropPage : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{6C0F3D22-5B7E-4C55-9A1E-3D0B7F2A9E41}");
    virtual QWidget* CreatePage(QWidget* parent) = 0;
};

}  // namespace ko3d
