#include "control/emulation/ui/emul_qt_host.h"

#include <QMdiSubWindow>
#include <QWidget>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_documents.h"
#include "control/emulation/ui/emul_file_dlg.h"
#include "control/emulation/ui/emul_nc_program.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "platform/log/logger.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace emul {

namespace {

// Where the first size of a program window comes from when the emulation
// opens another one: small and out of the way of the emulation.
constexpr int kEditorWidth = 250, kEditorHeight = 350;

// A program window sits in a sub-window of the client area, or stands
// free where there is none (as in the tests).
QWidget* outer_window(CMDIOwnerDrawChildWnd* frame) {
    QWidget* parent = frame->parentWidget();
    return qobject_cast<QMdiSubWindow*>(parent) ? parent : frame;
}

CMDIOwnerDrawChildWnd* frame_of(const CNCDoc* doc) {
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames())
        if (frame->Document() == doc) return frame;
    return nullptr;
}

}  // namespace

QtEmulHost::QtEmulHost(EmulHostWiring wiring) : wiring_(std::move(wiring)) {}

QtEmulHost::~QtEmulHost() = default;

EmulProgramDoc* QtEmulHost::OpenProgramDocument(const std::string& path) {
    CNCDoc* doc = NCDocuments::Instance().OpenDocumentFile(path);
    if (!doc) return nullptr;
    std::unique_ptr<EmulNCProgram>& program = programs_[doc];
    // A document of the same address that closed meanwhile is a new one.
    if (!program || program->Document() != doc) program = std::make_unique<EmulNCProgram>(doc);
    return program.get();
}

bool QtEmulHost::CloseAllPrograms(bool discard) {
    bool allClosed = true;
    for (CMDIOwnerDrawChildWnd* frame : NCDocuments::Instance().Frames()) {
        CNCDoc* doc = frame->Document();
        // A running program stays, and so does every one after it.
        if (doc && doc->IsRunning()) {
            allClosed = false;
            break;
        }
        // Discarding drops the changes without asking about them.
        if (doc && discard) doc->SetModifiedFlag(false);
        if (!outer_window(frame)->close()) {
            allClosed = false;
            break;
        }
    }
    ForgetClosedDocuments();
    return allClosed;
}

void QtEmulHost::ForgetClosedDocuments() {
    for (auto it = programs_.begin(); it != programs_.end();) {
        CNCDoc* doc = it->second->Document();
        const CMDIOwnerDrawChildWnd* frame = doc ? frame_of(doc) : nullptr;
        // A closed window may be deleted later: its document counts as gone.
        if (!frame || !outer_window(const_cast<CMDIOwnerDrawChildWnd*>(frame))->isVisible())
            it = programs_.erase(it);
        else
            ++it;
    }
}

void QtEmulHost::ShowClientArea(bool show) {
    if (QWidget* client = wiring_.clientArea ? wiring_.clientArea() : nullptr) client->setVisible(show);
}

void QtEmulHost::KeepEmulationInFront() {
    if (CMDIOwnerDrawChildWnd* frame = frame_of(NCDocuments::Instance().ActiveDocument())) {
        QWidget* window = outer_window(frame);
        window->showNormal();
        window->setGeometry(0, 0, kEditorWidth, kEditorHeight);
    }
    if (wiring_.showEmulationFrame) wiring_.showEmulationFrame();
}

CDlgJog* QtEmulHost::JogPanel() const { return wiring_.jogPanel ? wiring_.jogPanel() : nullptr; }

void QtEmulHost::JogButton(int buttonId, bool pressed) {
    if (CDlgJog* panel = JogPanel())
        ui::send_window_message(panel, ui::UWM_BUTTON_PRESSED, static_cast<ui::WParam>(buttonId), pressed ? 1 : 0);
}

void QtEmulHost::JogKeypad() {
    if (CDlgJog* panel = JogPanel())
        ui::send_window_message(panel, ui::WM_COMMAND, ui::make_wparam(IDC_JOG_KEYPAD, ui::BN_CLICKED), 0);
}

bool QtEmulHost::JogModeActive() const {
    const CDlgJog* panel = JogPanel();
    return panel && panel->IsActive();
}

void QtEmulHost::SetJogStepMode(int mode) {
    if (CDlgJog* panel = JogPanel()) panel->SelectStepMode(mode, false);
}

void QtEmulHost::SetJogSpeed(int speed) {
    if (CDlgJog* panel = JogPanel()) panel->SelectSpeed(speed);
}

void QtEmulHost::SetWheelActive(bool active) { set_emul_wheel_active(active); }

bool QtEmulHost::ResumeFromPause() {
    CDlgMsg* bar = wiring_.messageBar ? wiring_.messageBar() : nullptr;
    return bar && bar->ResumeFromPause() != 0;
}

void QtEmulHost::FrameCommand(int command) {
    if (wiring_.frameCommand) wiring_.frameCommand(static_cast<unsigned>(command));
}

void QtEmulHost::Help() {
    if (wiring_.help) wiring_.help();
}

void QtEmulHost::SetHomingInvalid() {
    if (wiring_.setHomingInvalid) wiring_.setHomingInvalid();
}

bool QtEmulHost::MachineRunAllowed() const { return !wiring_.machineRunAllowed || wiring_.machineRunAllowed(); }

int QtEmulHost::Wait(uint32_t ms) {
    // Without a wait nothing would ever end a caller's loop: report a quit.
    return wiring_.wait ? wiring_.wait(ms) : 0;
}

void QtEmulHost::Log(const std::string& text) { platform::log_message(platform::LOG_WARNING, "Emulation: " + text); }

bool QtEmulHost::ChooseProgramFile(bool open, const std::string& name, std::string& path) {
    const std::string folder = wiring_.defaultFolder ? wiring_.defaultFolder() : std::string();
    return choose_program_file(open, name, folder, wiring_.clientArea ? wiring_.clientArea() : nullptr, path);
}

}  // namespace emul
