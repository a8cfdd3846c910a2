/*
 * Builds the 3D machine window around the 3D control and a machine model. Create opens the
 * control, makes and initialises the model, then publishes it in a mutex-guarded slot from which
 * other threads take their own reference. The control's replies come back through the main pane to
 * OnNotification, which feeds joints to the model and can abort a run on an impact. ReleaseModel
 * withdraws the model before the controller goes, and the destructor calls it again.
 */
#include "control/verify/machine3d/ui/cnc3d_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/verify/machine3d/ui/cnc3d_views.h"
#include "control/verify/machine3d/ui/dlg_spindle_handle.h"
#include "control/verify/machine3d/machine_model_maker.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "platform/com/class_registry.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/windows/window_registry.h"

namespace machine3d {

namespace {

// Profile key names of one environment group, with the texture used when the scene file names
// none.
struct EnvironmentKeys {
    const char *show, *picture, *color, *texture, *textureDefault;
};
// In the frame's order: backdrop, ground, building, floor, table.
constexpr EnvironmentKeys kEnvironmentKeys[kEnvironmentGroups] = {
    {"ShowBackdrop", "BackdropIsPicture", "BackdropColor", "BackdropTexture", "BackDefault"},
    {"ShowGround", "LandIsPicture", "LandColor", "LandTexture", "LandDefault"},
    {"ShowBuilding", "WallIsPicture", "WallColor", "WallTexture", "WallDefault"},
    {"ShowFloor", "FloorIsPicture", "FloorColor", "FloorTexture", "FloorDefault"},
    {"ShowTable", "TableIsPicture", "TableColor", "TableTexture", "TableDefault"},
};

// Guards the slot below, not the model itself: callers copy the pointer under the lock and use the
// model after letting it go.
std::mutex g_modelLock;
std::shared_ptr<CVirtualMachine>& program_model_slot() {
    static std::shared_ptr<CVirtualMachine> model;
    return model;
}

void set_program_model(std::shared_ptr<CVirtualMachine> model) {
    std::lock_guard<std::mutex> lock(g_modelLock);
    // Replacing the pointer drops the slot's reference while the lock is held. ReleaseModel
    // therefore clears the slot while model_ still holds the model, so the model's destructor does
    // not run under the lock.
    program_model_slot() = std::move(model);
}

std::function<void(const std::string&)>& error_handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Keeps the sink alive as long as anyone holds the model.
struct ModelInstance {
    // The sink is declared first because members are destroyed in reverse order: the model, which
    // was built with a reference to the sink, goes before it.
    std::shared_ptr<Ko3DControlSink> sink;
    std::unique_ptr<CVirtualMachine> model;
};

}  // namespace

std::shared_ptr<CVirtualMachine> program_machine_model() {
    std::lock_guard<std::mutex> lock(g_modelLock);
    return program_model_slot();
}

void machine3d_position_cycle() {
    // The local copy keeps the model alive for the whole cycle, even if the window clears the slot
    // meanwhile.
    const std::shared_ptr<CVirtualMachine> model = program_machine_model();
    if (!model || model->State() != 3) return;
    model->SendPositions(255);
    model->SyncIo(false);
}

void CCNC3DFrame::SetErrorHandler(std::function<void(const std::string&)> handler) {
    error_handler() = std::move(handler);
}

CCNC3DFrame::CCNC3DFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setWindowTitle(QStringLiteral("3D Image"));
    // The frame must outlive a close, because closeEvent only hides it and Create's lambdas hold
    // its address.
    setAttribute(Qt::WA_DeleteOnClose, false);
    outer_ = new QSplitter(Qt::Horizontal, this);
    inner_ = new QSplitter(Qt::Vertical, outer_);
    for (auto*& pane : extraViews_) {
        pane = new CCNC3DView2(inner_);
        // The extra views enter the list first, at 0 and 1; the emulation panes follow in
        // CreateEmulationPanes.
        windowList_.push_back(ui::window_handle(pane));
    }
    view_ = new CCNC3DView(outer_);
    outer_->addWidget(inner_);
    outer_->addWidget(view_);
    outer_->setStretchFactor(0, 1);
    outer_->setStretchFactor(1, 3);
    // 220 to 660 is the same 1 to 3 share as the stretch factors, so the panes keep their
    // proportions when the window is resized.
    outer_->setSizes({220, 660});
    setWidget(outer_);
    resize(900, 600);
}

// The panes are child widgets and are deleted by the base class, after control_ has been released,
// so their raw control pointers are cleared here first. The emulation panes belong to another
// parent and are deleted by hand; a QPointer is already null if that parent went earlier, and
// deleting null does nothing.
CCNC3DFrame::~CCNC3DFrame() {
    ReleaseModel();
    view_->control = nullptr;
    for (CCNC3DView2* pane : extraViews_) pane->control = nullptr;
    for (QPointer<CEmul3D>& pane : emulationPanes_) delete pane.data();
}

// Must run after control_ is set and before the window list goes to the control: the panes take
// the raw control pointer here and add their handles to that list. Without an area the pane
// pointers stay null.
void CCNC3DFrame::CreateEmulationPanes(QWidget* area) {
    if (!area) return;
    constexpr struct {
        const char* name;
        int id;
    } kPanes[] = {{"Fanuc3D", 1234}, {"Fanuc3D2", 1236}};
    for (std::size_t i = 0; i < emulationPanes_.size(); ++i) {
        auto* pane = new CEmul3D(kPanes[i].name, kPanes[i].id, area);
        pane->control = control_.get();
        emulationPanes_[i] = pane;
        windowList_.push_back(ui::window_handle(pane));
    }
}

// The order matters. The kernel's view is withdrawn first, but only if it is this frame, and the
// settings are saved while the model is still there. Then the shared slot is cleared, so no new
// position cycle can pick the model up, and the sink is detached before the frame drops its own
// reference. A second call finds model_ null and saves nothing.
void CCNC3DFrame::ReleaseModel() {
    if (machine_view() == this) set_machine_view(nullptr);
    if (model_) model_->SerializeSettings(true);
    set_program_model(nullptr);
    if (sink_) sink_->Detach();
    model_.reset();
    // Notifications still queued for the window find no controller to stop.
    ctx_ = nullptr;
}

// The text goes to one place: the installed handler if there is one, else the log when there is no
// screen, else a message box that waits for the operator.
void CCNC3DFrame::Fail(const std::string& text) {
    lastError = text;
    if (error_handler())
        error_handler()(text);
    else if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        platform::log_message(platform::LOG_ERROR, text);
    else
        QMessageBox::critical(parentWidget() ? parentWidget()->window() : nullptr, QStringLiteral("Zazi"),
                              QString::fromStdString(text));
}

// Runs in a fixed order: control, message box routes, render window, panes, model, settings,
// Initialize, publishing. Each step uses what the earlier ones set up. Failures of the control go
// through Fail, while a missing model or a failed Initialize returns false without a message from
// here.
bool CCNC3DFrame::Create(ControlContext* ctx, const Machine3DWindowOptions& options) {
    ctx_ = ctx;
    options_ = options;
    if (platform::com::failed(platform::com::create_instance(std::string(ko3d::kClsidKo3DSimCtrl), &dispatch_)) ||
        !dispatch_) {
        // The program goes on without its 3D window.
        Fail("Fail to create 3D");
        return false;
    }
    control_ = platform::com::query<ko3d::IKo3DSim>(dispatch_);
    auto embedding = platform::com::query<ko3d::IKo3DSimEmbedding>(dispatch_);
    if (!control_ || !embedding) {
        Fail("Fail to create 3D");
        return false;
    }
    // Without a screen nothing can be drawn or answered: the control draws
    // into no device and its boxes go to the log instead of waiting.
    const bool screenless = QGuiApplication::platformName() == QStringLiteral("offscreen");
    // Devices named in the options win, even without a screen.
    if (!options.devices.empty())
        embedding->SetDevices(options.devices);
    else if (screenless)
        embedding->SetDevices({"NullDevice"});
    if (screenless && !error_handler())
        embedding->SetMessageBoxHandler([](const ko3d::SimMessageBox& box) {
            platform::log_message(platform::LOG_ERROR, "3D control: " + box.text);
            return 1;
        });
    // The route is chosen once, here, so SetErrorHandler must be called before Create, and the
    // handler must stay set as long as the control can raise a box. The lambda looks the handler
    // up again for each box.
    if (error_handler())
        embedding->SetMessageBoxHandler([](const ko3d::SimMessageBox& box) {
            error_handler()(box.text);
            return 1;
        });
    embedding->InPlaceActivate(view_);
    std::int64_t window = 0;
    const ko3d::Variant opened = control_->Open3D(4, "", 0);
    // Opening counts as done only if the result converts to a nonzero window number and the render
    // window exists.
    if (platform::com::failed(opened.to(window)) || window == 0 || !embedding->RenderWindow()) {
        Fail("Fail to init 3D");
        return false;
    }
    view_->control = control_.get();
    for (CCNC3DView2* pane : extraViews_) pane->control = control_.get();
    // Children made after their parent was shown stay hidden until shown.
    for (QWidget* w : {embedding->ControlWindow(), embedding->RenderWindow()}) {
        if (!w) continue;
        w->setGeometry(view_->rect());
        w->show();
        // Views listed here are resized along with the pane by its resizeEvent.
        view_->filled.push_back(w);
    }
    CreateEmulationPanes(options.emulationArea);
    // Sent once, after the emulation panes have joined: four handles with an emulation area, two
    // without.
    control_->SetHwndList(windowList_.data(), static_cast<std::int16_t>(windowList_.size()));

    auto instance = std::make_shared<ModelInstance>();
    instance->sink = std::make_shared<Ko3DControlSink>(control_, embedding->RenderWindow());
    instance->model = make_machine_model(options.modelIndex, ctx, options.config, *instance->sink);
    if (!instance->model) return false;  // no 3D window, no message
    sink_ = instance->sink;
    // The aliasing constructor makes model_ point at the model but own the whole ModelInstance. A
    // copy held by another thread therefore keeps the sink alive too, even after the frame has
    // dropped its own.
    model_ = std::shared_ptr<CVirtualMachine>(instance, instance->model.get());
    view_->onNotification = [this](const std::string& text) { OnNotification(text); };
    // Asks the operator for the handle position. The caller's value changes only when the dialog
    // is accepted; on cancel the result is false and position is left alone.
    model_->spindleHandleDialog = [this](int& position) {
        CDlgSpindleHandle dialog(options_.modelIndex, this);
        dialog.handlePosition = static_cast<short>(position);
        if (dialog.exec() != QDialog::Accepted) return false;
        position = dialog.handlePosition;
        return true;
    };
    view_->onObjectClicked = [this](int tag, int id) {
        // The pane can still report clicks after ReleaseModel, when model_ is null.
        if (model_) model_->PartClicked(tag, id);
    };
    // Both loads come before Initialize, so the model starts with its settings in place. model_
    // must be set by now, since SerializeEnvironment also hands the table's visibility to it.
    SerializeEnvironment(false);
    model_->SerializeSettings(false);
    if (!model_->Initialize()) {
        model_.reset();
        return false;
    }
    // Published only after Initialize has succeeded, so neither the position thread nor the kernel
    // meets a half-built model.
    set_program_model(model_);
    set_machine_view(this);
    camera_.viewKey = 0;
    control_->GetCameraPos(&camera_);
    for (QPointer<CEmul3D>& pane : emulationPanes_)
        if (pane) pane->RestoreCameraPos();
    return true;
}

// Copies the environment groups between memory and the scene file's "General" section, to the file
// when save is true. Missing keys load as shown, as a picture, with the group's own default
// texture and colour 12632256, which is 0xC0C0C0, a grey with 192 in each of its three bytes.
void CCNC3DFrame::SerializeEnvironment(bool save) {
    const platform::ProfileFile scene(options_.config.sceneFile);
    for (int g = 0; g < kEnvironmentGroups; ++g) {
        const EnvironmentKeys& k = kEnvironmentKeys[g];
        EnvironmentGroup& group = environment_[static_cast<std::size_t>(g)];
        if (save) {
            scene.WriteInt("General", k.show, group.show);
            scene.WriteInt("General", k.picture, group.isPicture);
            scene.WriteInt("General", k.color, group.color);
            scene.WriteString("General", k.texture, group.texture.c_str());
        } else {
            group.show = scene.GetInt("General", k.show, 1);
            group.isPicture = scene.GetInt("General", k.picture, 1);
            group.color = scene.GetInt("General", k.color, 12632256);
            group.texture = scene.GetString("General", k.texture, k.textureDefault);
        }
    }
    // Sent after the loop, so the file already holds the new values when the model gets the
    // command.
    if (save && model_) model_->SendCommand("SETENVIRONMENT");
    if (model_) model_->SetTableShown(environment_[kTableGroup].show != 0);
}

// Acts only while a model and a controller are present and the live status is a simulation. Joint
// values go straight to the model; the three impact words count only with collision detection
// switched on.
void CCNC3DFrame::OnNotification(const std::string& text) {
    const SimNotification n = parse_sim_notification(text);
    if (!model_ || n.word == "LINEMSG") return;
    if (!ctx_ || ctl_live_status(ctx_).kind != KIND_SIMULATION) return;
    if (n.word == "SETJOINT") {
        model_->SetJoints(n.values);
    } else if (n.word == "IMPACTSETJOINT" || n.word == "IMPACT" || n.word == "IMPACT3") {
        if (model_->CollisionDetection()) HandleImpact(n);
    }
}

// Stops the run at once but puts off the model's own reaction. The stop code is set before the
// abort, so the reason is in place when the run ends.
void CCNC3DFrame::HandleImpact(const SimNotification& n) {
    if (ctl_live_status(ctx_).HasRunFlags(RUN_RUNNING)) {
        ctl_set_stop_code(ctx_, kStopCollision);
        ctl_abort(ctx_);
    }
    // The message box and the move back wait until the control's command
    // (which sent this reply) has returned.
    std::weak_ptr<CVirtualMachine> weak = model_;
    QTimer::singleShot(0, this, [weak, n] {
        if (auto model = weak.lock()) model->OnImpact(n.word, n.values);
    });
}

void CCNC3DFrame::OnOutput101(bool) {
    // The Orvalo's output image carries output 101.
    run_on_ui_thread([this] {
        if (model_) model_->SyncIo(false);
    });
}

void CCNC3DFrame::ShowValue(double value) {
    // model_ is tested inside the work, not before it, because the window may release the model
    // before the work gets its turn.
    run_on_ui_thread([this, value] {
        if (!model_) return;
        // The cast drops the fraction: 3.9 becomes position 3.
        model_->SetCarouselPosition(static_cast<int>(value));
        model_->MoveChanger(0, 0);
        model_->SendCommand("RENDER", true);
    });
}

// Unlike its neighbours, this runs on the caller's own thread. A null command is ignored.
void CCNC3DFrame::SendCommand(const char* command) {
    if (model_ && command) model_->SendCommand(command);
}

void CCNC3DFrame::ResetToolTable() {
    run_on_ui_thread([this] {
        if (model_) model_->ResetToolTable();
    });
}

bool CCNC3DFrame::event(QEvent* e) {
    // Handled here in full, with result 0; other events go on to the base class.
    if (ui::WindowMessage* message = ui::WindowMessage::from(e); message && message->message() == ui::UWM_SAVE_LAYOUT) {
        SaveLayout(message->wParam() != 0);
        message->setResult(0);
        return true;
    }
    return QMdiSubWindow::event(e);
}

void CCNC3DFrame::closeEvent(QCloseEvent* e) {
    // The window stays for the program's run: closing hides it.
    e->ignore();
    hide();
    if (QMdiArea* area = mdiArea()) area->activateNextSubWindow();
}

void CCNC3DFrame::ReportOperatorPlacement() {
    // Only the operator's drag makes the layout custom: the program's own
    // placements (start, layouts, restored positions) leave it as it is.
    if (options_.movedOrSized && isVisible() && QGuiApplication::mouseButtons() != Qt::NoButton)
        options_.movedOrSized();
}

void CCNC3DFrame::moveEvent(QMoveEvent* e) {
    QMdiSubWindow::moveEvent(e);
    ReportOperatorPlacement();
}

void CCNC3DFrame::resizeEvent(QResizeEvent* e) {
    QMdiSubWindow::resizeEvent(e);
    ReportOperatorPlacement();
}

// Stores the placement as "flags,left,top,right,bottom", with flags 2 for a maximised window.
// QRect's right and bottom are inclusive: a 900 by 600 window at 10,20 is saved as
// "0,10,20,909,619", and the two-point constructor gives back the same size. Without a profile
// name nothing is saved or restored.
void CCNC3DFrame::SaveLayout(bool save) {
    if (options_.windowProfile.empty()) return;
    const platform::ProfileFile profile(options_.windowProfile);
    if (save) {
        const QRect r = geometry();
        const int flags = isMaximized() ? 2 : 0;
        const std::string text = std::to_string(flags) + "," + std::to_string(r.left()) + "," +
                                 std::to_string(r.top()) + "," + std::to_string(r.right()) + "," +
                                 std::to_string(r.bottom());
        profile.WriteString("WindowSettings", "GraphicWindowPos", text.c_str());
        return;
    }
    const std::string text = profile.GetString("WindowSettings", "GraphicWindowPos", "");
    int flags = 0, l = 0, t = 0, r = 0, b = 0;
    // A text without five numbers, as when nothing was saved yet, or a rectangle without positive
    // extent leaves the window where it is.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d", &flags, &l, &t, &r, &b) != 5 || r <= l || b <= t) return;
    setGeometry(QRect(QPoint(l, t), QPoint(r, b)));
    // Maximised last, after the stored rectangle has been applied.
    if (flags & 2) showMaximized();
}

}  // namespace machine3d
