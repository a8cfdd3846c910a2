#pragma once
// The control program's one top-level window: the program windows in its
// client area, two toolbars, the status bar and, around them, the operator
// windows. It receives the private messages through which other threads and
// parts of the program ask for work on the user-interface thread, runs the
// machine-button timer, keeps the window layout and decides whether the
// program may close.

#include <QMainWindow>
#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/core/bitset512.h"
#include "control/frame/frame_command_rules.h"
#include "ui/messages/window_message.h"

struct ControlContext;
class BitmapCache;
class CCustomStatBar;
class CDlgMachineStatus;
class CDockFloat;
class CFrameClient;
class CInfoManager;
class InfoManagerUnitsHook;
class CJogBarEx;
class CDlgMsg;
class CDlgLogo;
struct LayoutRect;
class CPanelBarEx;
class CMachineInfoBar;
class CPosBar;
class CWndPos;
class CMyToolBar;
class CWndInputs;
class CWndOutputs;
class CToolBarEx;
class FrameHost;
class Machine3DPort;
class QAction;
class QMenu;
class QTimer;
class QToolBar;
namespace verify {
class CVerifyBarBase;
class IVerifyWindow;
}  // namespace verify

namespace emul {
class CDlgEmul3DToolBar;
class EmulSession;
}  // namespace emul

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The name other programs and instances know the window by.
    static constexpr const char* kWindowClass = "MivoFRAME";
    static constexpr int kTimerMs = 500;
    // A component's request, with its dialog as the message's source, that
    // the frame translate the dialog (wParam: which dialog).
    static constexpr unsigned kCopyDataMessage = 0x004A;

    explicit CMainFrame(FrameHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the client, toolbars, status bar, timer and menus; false when a
    // part could not be made (start-up then ends).
    bool OnCreate();
    // Creates the operator windows; 0 when one could not be made.
    int CreateBars();
    // Stops the position update thread (within its 5000 ms); 1 when it
    // ended or never ran. The frame calls it when it closes.
    int StopPositionThread();
    // Stops the position thread and deletes the operator windows. They hold
    // the controller's context and its position server, so this must run
    // before the controller shuts down.
    void DestroyOperatorWindows();
    // Saves (true) or restores (false) the frame's placement, its bars and,
    // through UWM_SAVE_LAYOUT, every window's own placement. A missing or
    // damaged entry restores the default layout. Restoring shows the frame.
    int SaveLoadLayout(bool save);
    // The workspace of the last run, once at start after the layout: the
    // program windows of the last run (their entries cleared as they are
    // used), screen layout 0 (1 with a program on the command line) on a
    // fresh layout, always-on-top and the operator's accelerator file.
    void RestoreWorkspace(bool onTop);
    // Places the operator windows and child frames in one of the six
    // screen layouts (screen_layout.h), scaled to the display.
    void ApplyScreenLayout(int layout);
    // Brings the layout windows to their floating form and hides the logo
    // and 3D frames (the start of every screen layout).
    void HideLayoutWindows();
    // Adds the entries of an accelerator file to the frame's keys; keys
    // already bound keep their commands. The number of keys added.
    int LoadAccelerators(const std::string& path);

    // ---- the control-panel emulation (main_frame_emulation.cpp) --------
    // Makes the emulation's document and frame in the client area, its
    // program first set to `program` when that is not 0; the application
    // installs it where the product has the emulation.
    using EmulationFactory = std::function<std::shared_ptr<emul::EmulSession>(int program)>;
    void SetEmulationFactory(EmulationFactory factory) { emulationFactory_ = std::move(factory); }
    // Switches to the emulation (true) or back to the normal user
    // interface (false), with the program that was open.
    void OpenFanucEmulator(bool open);
    emul::EmulSession* Emulation() const { return emulation_.get(); }
    // The emulation's CRT pane while it is open (its messages go there).
    QWidget* EmulationScreen() const;

    // ---- commands ------------------------------------------------------
    struct Command {
        std::function<void()> run;
        std::function<bool()> enabled;  // empty: always enabled
        std::function<bool()> checked;  // empty: not a checked command
        // Left as it is while start-up runs.
        bool notAtStart = false;
        // The item's text, asked at each update; empty: the text stays.
        std::function<QString()> text = {};
    };
    // Installs the action of a command id (toolbars, menus, WM_COMMAND).
    void SetCommand(unsigned id, Command command);
    // Gives a command its action and keeps the state rule the frame set
    // (dialogs that come from other parts).
    void SetAction(unsigned id, std::function<void()> run);
    // Runs a command; false when no part handles it.
    bool OnCommand(unsigned id);
    // The framework's idle update: enables and ticks the commands, refreshes
    // the status-bar panes.
    void UpdateCommandStates();
    QAction* ActionFor(unsigned id) const;
    // What the shared state rules look at, now.
    FrameRuleState RuleState() const;
    // The shared rule of a command id (frame_command_rules.h).
    bool RuleAllows(unsigned id) const;
    // Removes the items the machine and the edition do not have and
    // translates the menu through section "MainMenu".
    void PrepareMainMenu();
    // The 3D machine window, while it exists (its commands are disabled
    // without one).
    void Set3DFrame(Machine3DPort* frame) { frame3d_ = frame; }
    Machine3DPort* Frame3D() const { return frame3d_; }
    // The context for connections that call back into this frame from its
    // child windows' signals: it goes with this frame's own part, so a child
    // deleted later by QWidget's destructor no longer reaches a half-destroyed
    // frame.
    QObject* Lifetime() { return &lifetime_; }
    CWndInputs* InputsBar() const { return inputsBar_; }
    CWndOutputs* OutputsBar() const { return outputsBar_; }

    // ---- idle, timer and outside requests ------------------------------
    // The application's idle hook; count 6 refreshes the operator windows.
    void OnIdleRefresh(int count);
    // One tick of the 500 ms timer (machine start button, input-driven
    // outputs, spindle running-time meter).
    void OnTimer();
    // Another start of the program asked this one to come to the front.
    void ActivateFromOtherInstance();

    // ---- status bar and pictures ---------------------------------------
    void SetStatusText(const QString& text);
    // The idle prompt ("Ready") in the message pane.
    void ShowIdlePrompt();
    CCustomStatBar* StatusBar() const { return statusBar_; }
    CFrameClient* Client() const { return client_; }
    CMyToolBar* StandardToolBar() const { return standardBar_; }
    CMyToolBar* AtcToolBar() const { return atcBar_; }
    // The operator windows; null until CreateBars made them.
    CWndPos* PositionBar() const { return posBar_; }
    CPosBar* PositionAllBar() const { return posAllBar_; }
    CMachineInfoBar* MachineInfoBar() const { return infoBar_; }
    CJogBarEx* JogBar() const { return jogBar_; }
    CPanelBarEx* OperatorPanelBar() const { return panelBar_; }
    CDlgLogo* LogoWindow() const { return logo_; }
    // The verification bar and its view; null until CreateBars made them
    // (main_frame_verify.cpp).
    verify::CVerifyBarBase* VerifyBar() const { return verifyBar_; }
    verify::IVerifyWindow* GetVerifyView() const;
    // The message bar: the run message window and the program pause. Set
    // once, before the operator windows are created.
    void SetMessageBar(CDlgMsg* bar) { messageBar_ = bar; }
    CDlgMsg* MessageBar() const { return messageBar_; }
    CDlgMachineStatus* MachineStatus() const { return machineStatus_; }
    // The displays of the machine state, driven by the position thread.
    CInfoManager& Observers() const { return *observers_; }
    // The pictures of input and output buttons by file name or resource
    // number; see BitmapCache::Get.
    int GetInputBitmap(const std::string& fileName, int& index);
    int GetInputBitmap(long resourceNumber, int& index);
    int GetOutputBitmap(const std::string& fileName, int& index);
    int GetOutputBitmap(long resourceNumber, int& index);

    bool OnTop() const { return onTop_; }
    void SetOnTop(bool on);
    int ScreenPos() const { return screenPos_; }
    void SetScreenPos(int layout) { screenPos_ = layout; }

    // Sends a message to every window inside the frame.
    void SendToDescendants(unsigned message, ui::WParam wParam, ui::LParam lParam);

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnWindowMessage(ui::WindowMessage& message);
    void TranslateComponentDialog(ui::WParam which, QObject* dialog);
    void CreateToolBars();
    void CreateStatusBar();
    void CreateMenus();
    void AddFrameCommands();
    // The machine commands: positions, units, work systems, overrides and
    // the set-up commands' rules (main_frame_machine.cpp).
    void AddMachineCommands();
    // The tool changer's commands, station and teach items (main_frame_atc.cpp).
    void AddToolChangerCommands();
    bool OperatingAllowed() const;
    void FillStationMenu(QMenu* menu, unsigned placeholder, unsigned firstItem);
    QString StationText(int station) const;
    void RunStation(int station);
    void TeachStation(int station);
    void ToggleDrawbar();
    bool DrawbarEnabled() const;
    // The outputs and inputs: their bars and commands (main_frame_io.cpp).
    void CreateIoBars();
    // Lets the machine configuration name its button pictures ("TBBtn"
    // "file@offset") through the frame's caches.
    void InstallToolbarImageLoader(bool install);
    void AddIoCommands();
    QString IoPrompt(unsigned id) const;
    // The 3D machine's commands (main_frame_3d.cpp).
    void Add3DCommands();
    bool View3DUsable() const;
    void ToggleClickMode(short mode);
    // The emulation's 3D tool bar while the emulation is shown in the
    // edition with the 3D machine: the 3D commands act on it then.
    emul::CDlgEmul3DToolBar* EmulationToolBar3D() const;
    // Screen layouts and window arrangement (main_frame_screens.cpp).
    void AddScreenCommands();
    void CloseAllWindows();
    // The windows the screen layouts place (those that exist).
    std::vector<CDockFloat*> LayoutBars() const;
    // The Window menu's list of the open windows, made again each time it opens.
    void FillWindowList(QMenu* menu);
    void PlaceLogo(const LayoutRect& rect);
    // The operator windows' hide and dockable commands of the jog bar and
    // operator panel.
    void AddPanelWindowCommands();
    // An empty text: the command's tool tip names the action (tool buttons).
    QAction* MakeAction(unsigned id, const QString& text, const QImage& image = QImage());
    void UpdateStatusPanes();
    void CheckMachineStartButton(const ControlContext& ctx);
    void CheckInputDrivenOutputs(const ControlContext& ctx);
    void RestorePlacement();
    void SavePlacement();
    void RestoreBars();
    void SaveBars();
    void CreateMachineStatus();
    // The operator windows in the order their places are saved and restored.
    struct SavedBar {
        CDockFloat* bar;
        const char* name;
    };
    std::vector<SavedBar> SavedBars() const;
    void SaveRestoreOperatorBars(bool save);
    // The open programs ("NCDOC<n>" sections) and the editor's colours and font.
    void SaveLoadProgramWindows(bool save);
    // Tells the windows that the editor's colours or font changed.
    static constexpr unsigned kEditorSettingsChanged = 13556;
    void PlaceByDefault(CDockFloat* bar);
    void AddOperatorWindowCommands();
    // The verification bar, made before the other operator windows, and its commands.
    int CreateVerifyBar();
    void DestroyVerifyBar();
    CDockFloat* VerifyDock() const;
    // Pause and feed hold of the running program, and the message bar's hooks.
    void AddPauseCommands();
    // Print, the recent files, the Edit menu and F1 (main_frame_menus.cpp).
    void AddDocumentMenus();
    QAction* MenuAction(unsigned id, const char* text, const QKeySequence& keys = QKeySequence());
    void ShowRecentFiles();
    void OpenRecentFile(std::size_t index);

    void ShowNormalFace(bool show);
    void TrimMenusForEmulation(bool trim);

    FrameHost& host_;
    CFrameClient* client_ = nullptr;
    EmulationFactory emulationFactory_;
    std::shared_ptr<emul::EmulSession> emulation_;
    // The bars the emulation hid, to be shown again when it is left.
    std::vector<QWidget*> hiddenForEmulation_;
    std::vector<QAction*> menusHiddenForEmulation_;
    bool switchingEmulation_ = false;
    CMyToolBar* standardBar_ = nullptr;
    CMyToolBar* atcBar_ = nullptr;
    CWndInputs* inputsBar_ = nullptr;
    CWndOutputs* outputsBar_ = nullptr;
    Machine3DPort* frame3d_ = nullptr;
    QObject lifetime_;
    // The main menu's submenus in their places before PrepareMainMenu.
    std::vector<QMenu*> mainMenus_;
    CCustomStatBar* statusBar_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QToolBar* statusStripBar_ = nullptr;
    CDlgMachineStatus* machineStatus_ = nullptr;
    CPosBar* posAllBar_ = nullptr;
    CWndPos* posBar_ = nullptr;
    CMachineInfoBar* infoBar_ = nullptr;
    CJogBarEx* jogBar_ = nullptr;
    CPanelBarEx* panelBar_ = nullptr;
    verify::CVerifyBarBase* verifyBar_ = nullptr;
    // The logo window: hidden unless a layout or its saved place shows it.
    CDlgLogo* logo_ = nullptr;  // a child of the frame
    // The run message window (owned by its toolbar in this frame).
    CDlgMsg* messageBar_ = nullptr;
    std::unique_ptr<CInfoManager> observers_;
    // An inch/metric switch shows every display's values again; ends before observers_.
    std::unique_ptr<InfoManagerUnitsHook> unitsHook_;
    QTimer* timer_ = nullptr;
    std::unique_ptr<BitmapCache> inputImages_;
    std::unique_ptr<BitmapCache> outputImages_;
    std::map<unsigned, Command> commands_;
    std::map<unsigned, QAction*> actions_;
    BitSet512 lastInputs_;
    bool inputsRecorded_ = false;
    bool onTop_ = false;
    int screenPos_ = -1;
};

// The application's main window, for the parts that send it messages.
CMainFrame* app_main_frame();
void set_app_main_frame(CMainFrame* frame);

// Shows `text` in the main window's status bar, from any thread; waits until
// it is shown.
void set_status_text(const std::string& text);
