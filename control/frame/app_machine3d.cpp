// The 3D machine window of the 3D edition: template 133's opener, which
// makes the window once for the program's run, and the model's place in
// the main frame's commands, the position thread and Select Tool.
#include <QMdiArea>

#include "control/frame/machine3d_frame_port.h"
#include "control/frame/main_frame.h"
#include "control/frame/wvdr32_app.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/common/naming.h"
#include "control/panels/frame/frame_client.h"
#include "control/verify/machine3d/ui/changer_view_hooks.h"
#include "control/verify/machine3d/ui/cnc3d_views.h"
#include "control/verify/ui/verify_view.h"
#include "platform/process/self.h"

namespace {

// The link between the main frame and the 3D window, null while there is no window. It is set at
// the end of a successful open and cleared when the window is destroyed, so the callbacks below
// test it each time they run.
std::unique_ptr<Machine3DFramePort> g_port;

// Setup Machine's OK: the verification window replays with the new stock.
void replay_verification_with_stock(CMainFrame* frame, const std::array<double, 3>& stock,
                                    const std::array<double, 3>& spacer) {
    // The bar may be absent, hold a window of another type or have no session yet; in each case
    // there is nothing to replay.
    verify::CVerifyBarBase* bar = frame->VerifyBar();
    auto* view = bar ? dynamic_cast<verify::CVerifyView*>(bar->Window()) : nullptr;
    verify::VerifySession* session = view ? view->Session() : nullptr;
    if (!session) return;
    // The running replay is stopped before the sizes change under it, and the new one is requested
    // only after they are set and saved.
    session->StopReplay(true);
    session->Settings().stockSize = stock;
    session->Settings().spacerSize = spacer;
    session->SaveSettings();
    session->RequestReplay();
}

}  // namespace

// Only registers the opener; OpenMachine3D makes the window through it later. Without a main frame
// or a machine description nothing is registered, and OpenMachine3D then finds no opener to call.
void CWVDR32App::InstallMachine3D() {
    CMainFrame* frame = MainFrame();
    if (!frame || !m_pMachineInfo) return;
    // The 3D window and the set-up dialogs choose their models by it.
    set_machine_type_source([this] { return m_pMachineInfo ? m_pMachineInfo->Get3DMachineType() : std::string(); });
    // The changer's stations, spindle station and platter show on the 3D machine.
    machine3d::install_changer_view();
    m_docTemplates.Add({DocumentTemplates::kMachine3D, "3D Machine", [this, frame](const std::string&) -> QWidget* {
                            if (g_port) return nullptr;  // one window per program run
                            machine3d::Machine3DWindowOptions options;
                            machine3d::Machine3DConfig& c = options.config;
                            c.machineType = m_pMachineInfo->Get3DMachineType();
                            c.machineName = m_pMachineInfo->Get3DMachineName();
                            c.sceneFile = m_pMachineInfo->GetModelFolder() + "/" + m_pMachineInfo->Get3DFileName();
                            c.cfgFile = m_pMachineInfo->GetConfigFolder() + "/3D.CFG";
                            c.atcType = app_settings().GetSettingString("ATCType", "");
                            // False when there is no tool changer as well as when it is not
                            // active.
                            c.atcActive = ctl_tool_changer(Context()) && ctl_tool_changer(Context())->active;
                            c.profile = m_configIni;
                            c.startWait.program = app_settings().GetSettingString("StartWaitProgram", "Pellmora");
                            c.startWait.programFolder = m_strProgramFolder;
                            c.startWait.selfName = m_strProgramName;
                            c.startWait.cfgFile = c.cfgFile;
                            options.modelIndex = machine_model_index(c.machineType);
                            options.windowProfile = m_configIni;
                            options.movedOrSized = [frame] { frame->SetScreenPos(-1); };
                            // The emulation area is handed over only when the machine has an
                            // emulated control; otherwise the option keeps its default.
                            if (HasEmulation()) options.emulationArea = frame;
                            auto* window = new machine3d::CCNC3DFrame;
                            frame->Client()->addSubWindow(window);
                            window->show();
                            // g_port is not set yet at this point, so a failed creation leaves it
                            // null and the window can be asked for again.
                            if (!window->Create(Context(), options)) {
                                delete window;
                                return nullptr;
                            }
                            window->SaveLayout(false);
                            Machine3DDialogContext dialogs;
                            dialogs.modelIndex = options.modelIndex;
                            dialogs.modelFolder = m_pMachineInfo->GetModelFolder();
                            dialogs.dataFolder = m_strDataFolder;
                            dialogs.replayVerification = [frame](const machine3d::MachineSetup& setup) {
                                replay_verification_with_stock(frame, setup.stock, setup.spacer);
                            };
                            // The port has to exist before the frame is given its raw pointer;
                            // g_port keeps the ownership.
                            g_port = std::make_unique<Machine3DFramePort>(window, std::move(dialogs));
                            frame->Set3DFrame(g_port.get());
                            // Qt runs these two handlers in the order they were connected, so the
                            // frame forgets the port before the next one deletes it. Swapped, the
                            // frame would hold a dangling pointer for a moment. Lifetime() as
                            // context drops this call once that object is gone.
                            QObject::connect(window, &QObject::destroyed, frame->Lifetime(),
                                             [frame] { frame->Set3DFrame(nullptr); });
                            QObject::connect(window, &QObject::destroyed, [] { g_port.reset(); });
                            return window;
                        }});
}

// Does nothing unless m_nProgram is 1 and the template has an opener. The opener ignores its path,
// hence the empty string.
void CWVDR32App::OpenMachine3D() {
    if (m_nProgram != 1) return;
    if (DocumentTemplate* t = m_docTemplates.Find(DocumentTemplates::kMachine3D); t && t->open) t->open("");
}

// Releases the model but leaves g_port set; the port itself goes when the window is destroyed.
void CWVDR32App::ReleaseMachine3D() {
    if (g_port) g_port->ReleaseModel();
}

namespace {
// Gives null when the window is not open, and otherwise whatever the window returns for pane n.
machine3d::CEmul3D* emulation_pane(int n) {
    machine3d::CCNC3DFrame* window = g_port ? g_port->Frame() : nullptr;
    return window ? window->EmulationPane(n) : nullptr;
}
}  // namespace

QWidget* CWVDR32App::Machine3DEmulationWindow() const { return emulation_pane(1); }

// Without pane 1 the wiring is left as it came. The callbacks capture nothing and look up the pane
// or g_port at each call, because the window may be closed while the tool bar still holds them.
void CWVDR32App::WireEmulation3DToolBar(emul::Emul3DToolBarWiring& wiring) const {
    if (!emulation_pane(1)) return;
    wiring.control = []() -> emul::Emul3DControl* { return emulation_pane(1); };
    wiring.modelReady = [] { return g_port && g_port->MachineState() == kMachine3DReady; };
    wiring.setWorkpieceVisible = [](bool shown) {
        if (!g_port) return;
        // The flag is stored in the port as well as applied to the model, so that workpieceShown
        // below reports the same state.
        g_port->WorkpieceShown() = shown;
        g_port->SetWorkpieceVisible(shown);
    };
    wiring.workpieceShown = [] { return g_port && g_port->WorkpieceShown(); };
    wiring.saveCamera = [] {
        if (machine3d::CEmul3D* pane = emulation_pane(1)) pane->SaveCameraPos();
    };
    wiring.restoreCamera = [] {
        if (machine3d::CEmul3D* pane = emulation_pane(1)) pane->RestoreCameraPos();
    };
    // The machine model's own calls, as the main window's 3D menu makes them.
    wiring.resetWorkpiece = [] {
        if (g_port) g_port->Render();
    };
    wiring.sendToolToOrigin = [] {
        if (g_port) g_port->SendToolToOrigin();
    };
}
