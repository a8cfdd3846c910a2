/*
 * Runs the 3D control from creation to serial link. Construction installs the engine's services,
 * in-place activation creates the control window, and Open3D then uses that window to find a
 * container for the render window. Later calls go through `current()`, which finds the render
 * window's context and makes it the engine's current one before engine functions run. The path of
 * the scene file is checked and stored in one place, and the painting code reads it to decide
 * whether the logo is still due. The serial receiver is shared by all controls of the process.
 */
#include "sim3d/control/ko3dsim_ctrl.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <cstring>

#include "sim3d/control/create_render_window.h"
#include "sim3d/control/line_hooks.h"
#include "sim3d/control/machine_services.h"
#include "sim3d/control/object_clicks.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/scene_services.h"
#include "sim3d/control/window_context.h"
#include "sim3d/control/window_host_sink.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/resource_dir.h"
#include "sim3d/engine/serial_link.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/demo_part.h"
#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/scene_saving.h"
#include "ui/messages/copy_data_receiver.h"
#include "ui/windows/window_registry.h"

namespace ko3d {

// The control's own window: bitmap 210 centred until a scene is opened.
class ControlWindow : public QWidget {
public:
    ControlWindow(QWidget* parent, const CKo3DSimCtrl& control) : QWidget(parent), control_(control) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // A stored scene path ends the logo drawing; the path is read at each paint, so no
        // separate flag has to be kept in step.
        if (!control_.sceneFileName().empty()) return;
        QPainter painter(this);
        const QPixmap logo(QStringLiteral(":/ko3dsim/bitmap210.bmp"));
        // Centres the bitmap: a window 400 wide and a logo 100 wide give x = 150. A logo larger
        // than the window gets a negative offset and is cropped on both sides.
        painter.drawPixmap((width() - logo.width()) / 2, (height() - logo.height()) / 2, logo);
    }

private:
    // A reference, not a copy, so painting sees the current path. It stays valid because the
    // control deletes this window in its destructor, before its own members go.
    const CKo3DSimCtrl& control_;
};

namespace {

void shown_box(const char* text, SimBoxStyle style) {
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = text;
    box.style = style;
    host_sink().show_message_box(box);
}

// The serial link's receiver on the current render window, kept while the
// link is open.
std::unique_ptr<ui::CopyDataReceiver>& serial_receiver() {
    // A function-local static, so there is one receiver per process rather than one per control.
    static std::unique_ptr<ui::CopyDataReceiver> receiver;
    return receiver;
}

}  // namespace

// The hooks go in before any window can exist, so that a window created later finds them in place.
// This runs again for each control constructed.
CKo3DSimCtrl::CKo3DSimCtrl() {
    InstallWindowServices();
    InstallObjectServices();
    InstallObjectClicks();
    InstallSceneServices();
    InstallMachineHooks();
    InstallLineHooks();
}
// The guarded pointer is null if the host's widget has already destroyed the window as its child,
// and deleting null does nothing.
CKo3DSimCtrl::~CKo3DSimCtrl() { delete controlWindow_.data(); }

// The context is set even when it is null, so a control without a window does not leave another
// control's window current. The class name is qualified because the method `RenderWindow()` hides
// it here.
SimWindowContext* CKo3DSimCtrl::current() {
    auto* window = ko3d::RenderWindow::of(ui::window_handle(renderWindow_.data()));
    SimWindowContext* context = window ? window->context() : nullptr;
    SetCurrentContext(context);
    return context;
}

// Refuses a path longer than `kMaxPathLength` and keeps the previous one. The message shows the
// first 64 characters and "...", so a 300-character path refused here appears as 67 characters.
bool CKo3DSimCtrl::store_scene_file(const std::string& file) {
    if (file.size() > kMaxPathLength) {
        std::string shown = file.substr(0, 64);
        shown.append("...");
        ShowSimMessage(4, "The file name is too long: %s", {shown});
        return false;
    }
    sceneFile_ = file;
    // Schedules a repaint, since the stored path decides whether the logo is drawn.
    if (controlWindow_) controlWindow_->update();
    return true;
}

void CKo3DSimCtrl::InPlaceActivate(QWidget* parent) {
    // A repeated activation does nothing while the control window exists; a window destroyed
    // meanwhile reads as null and is created anew.
    if (controlWindow_) return;
    controlWindow_ = new ko3d::ControlWindow(parent, *this);
    if (parent) controlWindow_->setGeometry(0, 0, parent->width(), parent->height());
    controlWindow_->show();
    if (logo3D_.empty()) return;
    QLabel wait(QStringLiteral("Please wait while 3D initializes."), controlWindow_, Qt::Dialog);
    wait.show();
    // Lets Qt paint the notice now, because Open3D runs before control returns to the event loop.
    // The label is a local and disappears when this function returns.
    QApplication::processEvents();
    Open3D(3, logo3D_, 1);
}

QWidget* CKo3DSimCtrl::ControlWindow() { return controlWindow_; }
QWidget* CKo3DSimCtrl::RenderWindow() { return renderWindow_; }
void CKo3DSimCtrl::SetDevices(const std::vector<std::string>& devices) { set_sim_devices(devices); }
void CKo3DSimCtrl::SetMessageBoxHandler(SimBoxHandler handler) { set_sim_box_sink(std::move(handler)); }

Variant CKo3DSimCtrl::Open3D(std::int16_t mode, const std::string& file, std::int16_t reserved) {
    // The render window is placed in the host's widget, beside the control window; a control
    // window without a parent serves as the container itself. Before activation there is neither,
    // and the call ends with a message box.
    QWidget* container = controlWindow_ ? controlWindow_->parentWidget() : nullptr;
    if (!container) container = controlWindow_;
    if (!container) {
        shown_box("Fail to create Ko3DSim", SimBoxStyle::stop);
        return Variant(std::int32_t{0});
    }
    if (!store_scene_file(file)) return Variant(std::int32_t{0});
    ko3d::RenderWindow* window = CreateRenderWindow(container, mode, file, reserved);
    if (!window) return Variant(std::int32_t{0});
    renderWindow_ = window;
    return Variant(static_cast<std::int32_t>(window->id()));
}

std::int16_t CKo3DSimCtrl::Load3DFile(const std::string& file) {
    SimWindowContext* context = current();
    if (!context || !store_scene_file(file)) return 0;
    return static_cast<std::int16_t>(SimLoad3DFile(file));
}

std::int16_t CKo3DSimCtrl::Set3DMode(std::int16_t mode, const std::string& file) {
    SimWindowContext* context = current();
    if (!context || !store_scene_file(file)) return 0;
    // The mode is set before the file is loaded, so loading runs under the new mode. A mode
    // outside the range leaves the old one in force, but the file is still loaded.
    if (mode >= kModeTovrana && mode <= kModeProcessControl) engine().mode = mode;
    return static_cast<std::int16_t>(SimLoad3DFile(file));
}

std::int16_t CKo3DSimCtrl::GetObjectData(std::int16_t intId, void* record) {
    SimWindowContext* context = current();
    if (!context || !record) return 0;
    // The pointer is untyped, so the caller must pass the address of a full `koObjectData`; only
    // null is caught.
    return static_cast<std::int16_t>(SimGetObjectData(intId, *static_cast<koObjectData*>(record)));
}

std::int16_t CKo3DSimCtrl::GetNewIntID() {
    SimWindowContext* context = current();
    return context ? ko3d::GetNewIntID(*context) : 0;
}

void CKo3DSimCtrl::SetRedrawDelay(std::int16_t delay) {
    SimWindowContext* context = current();
    // The stored value is one more than the one passed: 0 becomes 1 and 5 becomes 6. A negative
    // delay leaves the old value.
    if (context && delay >= 0) context->redrawDelay = delay + 1;
}

std::int16_t CKo3DSimCtrl::InitSerialPort() {
    SimWindowContext* context = current();
    if (!context) return 0;
    auto& receiver = serial_receiver();
    // The new receiver is built aside and replaces the kept one only when the link opens, so a
    // failed call leaves the kept one in place. Moving the owner does not move the receiver, so
    // the pointer given to the link stays valid.
    auto next = std::make_unique<ui::CopyDataReceiver>(renderWindow_.data());
    const int opened = SimInitSerialPort(koser32_link(), next.get());
    if (opened) receiver = std::move(next);
    return static_cast<std::int16_t>(opened);
}

std::int16_t CKo3DSimCtrl::ExitSerialPort() {
    // The context is not tested, so the link can be closed after the render window is gone. The
    // receiver is destroyed after the link's exit call, not before it.
    current();
    const int result = SimExitSerialPort(koser32_link());
    serial_receiver().reset();
    return static_cast<std::int16_t>(result);
}

std::int16_t CKo3DSimCtrl::IsDemoRun() { return IsDemoScriptOpen() ? 1 : 0; }

std::int16_t CKo3DSimCtrl::GetResourcePath(void* buffer) {
    if (!buffer) return 0;
    // The caller's buffer must hold `kMaxPathLength` + 1 bytes: the folder is cut to that length
    // and copied with its terminating zero.
    const std::string folder = GetResourceDir().substr(0, kMaxPathLength);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return 1;
}

std::int16_t CKo3DSimCtrl::ShowBuilding(std::int16_t, std::int16_t, std::int16_t) { return 0; }

std::int16_t CKo3DSimCtrl::SendMsg(const std::string& text, std::int16_t) {
    SimWindowContext* context = current();
    return context ? static_cast<std::int16_t>(SendMsgToWindow(*context, text)) : 0;
}

void CKo3DSimCtrl::AboutBox() {
    QMessageBox about(QMessageBox::NoIcon, QStringLiteral("About Ko3DSim Control"),
                      QStringLiteral("Ko3DSim Control, Version 1.0"), QMessageBox::Ok, controlWindow_);
    about.exec();
}

}  // namespace ko3d
