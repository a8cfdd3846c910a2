// The main frame's creation: client area, toolbars, status bar, menus and
// the commands the frame itself carries out.

#include "control/frame/main_frame.h"

#include <QAction>
#include <QMenuBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <span>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/frame/frame_art.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/frame/frame_ids.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/observers/info_services.h"
#include "control/panels/run_dialogs/run_settings_command.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/bitmap_cache.h"
#include "control/frame/frame_command_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/keyboard_locks.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/editor/nc_commands.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_child_frame.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/resources/bitmap_registry.h"
#include "ui/text/qt_strings.h"

namespace {

using namespace panels;

// Works as a marker because no button in the tables below has command id 0.
constexpr unsigned kSeparator = 0;

struct ToolButton {
    unsigned id;  // kSeparator: a separator
    int image;
};

// The Standard toolbar of the base edition and of the edition with the 3D machine.
constexpr ToolButton kBaseButtons[] = {
    {ID_FILE_NEW, 0}, {ID_FILE_OPEN, 1}, {ID_FILE_SAVE, 2},  {kSeparator, 0}, {ID_FILE_PRINT, 6}, {kSeparator, 0},
    {ID_EDIT_CUT, 3}, {ID_EDIT_COPY, 4}, {ID_EDIT_PASTE, 5}, {kSeparator, 0}, {ID_VERIFY, 11},    {kSeparator, 0},
    {ID_RUN, 12},     {ID_PAUSE, 13},    {ID_FEEDHOLD, 32},  {ID_STOP, 14},   {kSeparator, 0},    {ID_HOME, 17}};
// Print and the clipboard buttons are absent here. Image numbers count along the same strip as in
// kBaseButtons, so a change to that bitmap affects both tables.
constexpr ToolButton kMotionButtons[] = {
    {ID_FILE_NEW, 0}, {ID_FILE_OPEN, 1}, {ID_FILE_SAVE, 2}, {kSeparator, 0}, {ID_VERIFY, 11}, {kSeparator, 0},
    {ID_RUN, 12},     {ID_PAUSE, 13},    {ID_FEEDHOLD, 32}, {ID_STOP, 14},   {kSeparator, 0}, {ID_HOME, 17},
    {kSeparator, 0},  {33007, 18},       {33010, 19},       {33011, 20},     {33012, 21},     {33013, 22},
    {kSeparator, 0},  {33014, 23},       {33015, 24},       {kSeparator, 0}, {33022, 29}};
// Also serves as the turret bar's object name, where it stays untranslated.
constexpr const char* kTurretToolbarCaption = "Turret Control";  // string 2049
// The changer bar's identifier: the mill's ATC bar, or the lathe's turret bar.
constexpr int kAtcBarId = 59405, kTurretBarId = 59406;
// These image numbers index the changer's own strip, not the Standard toolbar's.
constexpr ToolButton kAtcButtons[] = {{ID_DRAWBAR, 3}, {ID_CONFIGURE_ATC, 2}, {ID_OPERATE_ATC, 4}, {ID_ATC_PALETTE, 7}};

// The message pane has to stay first, because SetStatusText writes to pane 0. The other panes are
// found through CommandToIndex.
constexpr std::array<int, 8> kPanes = {ID_PANE_MESSAGE,   ID_INDICATOR_HOMED, ID_INDICATOR_CAPS,     ID_INDICATOR_NUM,
                                       ID_INDICATOR_LINE, ID_INDICATOR_LOCK,  ID_INDICATOR_MODIFIED, ID_INDICATOR_TIME};
// Seven tips for eight panes: the message pane has none.
constexpr std::array<CCustomStatBar::ToolTipPair, 7> kPaneTips = {{{ID_INDICATOR_HOMED, IDS_PANE_HOMED_TIP},
                                                                   {ID_INDICATOR_CAPS, IDS_PANE_CAPS_TIP},
                                                                   {ID_INDICATOR_NUM, IDS_PANE_NUM_TIP},
                                                                   {ID_INDICATOR_LINE, IDS_PANE_LINE_TIP},
                                                                   {ID_INDICATOR_LOCK, IDS_PANE_LOCK_TIP},
                                                                   {ID_INDICATOR_MODIFIED, IDS_PANE_MODIFIED_TIP},
                                                                   {ID_INDICATOR_TIME, IDS_PANE_TIME_TIP}}};

// A command's status-bar prompt and tool tip, from one look at the language file.
struct CommandPrompts {
    QString status;
    QString tip;
};

// The last argument picks the part of the prompt: 0 for the status-bar text, 1 for the tool tip. A
// new INIFile is made on each call, so a prompt is looked up again whenever it is asked for.
CommandPrompts command_prompts(unsigned id) {
    shell::INIFile ini;
    ini.SetSection("HintText");
    std::string status, tip;
    ini.TranslateCommandPrompt(id, status, 0);
    ini.TranslateCommandPrompt(id, tip, 1);
    return {ui::qt_text(status), ui::qt_text(tip)};
}

// Cuts one square picture out of a horizontal strip. With size 16, index 12 starts at x = 192 and
// needs a strip at least 13 * 16 = 208 pixels wide; a narrower or null strip gives a null image,
// and MakeAction then sets no icon. A strip lower than size gives a picture of the strip's height.
QImage strip_image(const QImage& strip, int index, int size) {
    if (strip.isNull() || (index + 1) * size > strip.width()) return {};
    return strip.copy(index * size, 0, size, std::min(size, strip.height()));
}

// Holds a plain pointer without ownership; the frame's destructor clears it.
CMainFrame*& main_frame_slot() {
    static CMainFrame* frame = nullptr;
    return frame;
}

}  // namespace

CMainFrame* app_main_frame() { return main_frame_slot(); }
void set_app_main_frame(CMainFrame* frame) { main_frame_slot() = frame; }

// The message carries a bare pointer to the caller's characters, so the send has to finish before
// this returns. Posting it instead would leave the receiver with a pointer to text that may be
// gone.
void set_status_text(const std::string& text) {
    ui::send_window_message(app_main_frame(), ui::UWM_SET_STATUS_TEXT, 0, reinterpret_cast<ui::LParam>(text.c_str()));
}

// unitsHook_ takes a reference to *observers_, so observers_ must stay declared before it in the
// class. The strings are registered here, ahead of OnCreate, whose toolbars load their captions by
// resource number.
CMainFrame::CMainFrame(FrameHost& host, QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      observers_(std::make_unique<CInfoManager>()),
      unitsHook_(std::make_unique<InfoManagerUnitsHook>(*observers_)) {
    setObjectName(kWindowClass);
    register_app_strings();
    register_frame_strings();
    register_frame_command_strings();
}

CMainFrame::~CMainFrame() {
    // The displays unregister from the observers, which must still exist.
    DestroyOperatorWindows();
    // The loader goes through the frame's picture caches, so it is taken out while those members
    // still exist.
    InstallToolbarImageLoader(false);
    // A slot that already names another frame is left alone.
    if (app_main_frame() == this) set_app_main_frame(nullptr);
}

// Runs in a fixed order: bars first, then picture caches, then the commands and menus, and last
// the first state update, which needs both the action and the command tables filled. A false
// return undoes nothing; widgets made so far remain children of the frame and go with it.
bool CMainFrame::OnCreate() {
    client_ = new CFrameClient(host_.Edition(), this);
    setCentralWidget(client_);
    AddFrameCommands();
    CreateToolBars();
    CreateStatusBar();
    CreateMachineStatus();
    // Checked before the timer starts, so no tick runs on a frame that lacks one of these parts.
    if (!standardBar_ || !atcBar_ || !statusBar_ || !machineStatus_) return false;
    setDockNestingEnabled(true);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
    timer_->start(kTimerMs);

    inputImages_ = std::make_unique<BitmapCache>(IDB_INPUT_SYMBOLS, kSymbolImageSize);
    outputImages_ = std::make_unique<BitmapCache>(IDB_OUTPUT_SYMBOLS, kSymbolImageSize);
    // Needs both caches above, since the loader draws on them.
    InstallToolbarImageLoader(true);
    AddMachineCommands();
    AddToolChangerCommands();
    Add3DCommands();
    AddScreenCommands();
    CreateMenus();
    AddDocumentMenus();
    PrepareMainMenu();
    UpdateCommandStates();
    return true;
}

// The action is only a trigger for its id: what it runs, and whether it is enabled, comes from
// commands_.
QAction* CMainFrame::MakeAction(unsigned id, const QString& text, const QImage& image) {
    const CommandPrompts prompts = command_prompts(id);
    auto* action = new QAction(text.isEmpty() ? prompts.tip : text, this);
    action->setData(id);
    if (!image.isNull()) action->setIcon(QIcon(QPixmap::fromImage(image)));
    if (!prompts.tip.isEmpty()) action->setToolTip(prompts.tip);
    action->setStatusTip(prompts.status);
    // The id is looked up when the action fires, so a command may be installed or replaced after
    // its action was made.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    // emplace keeps the first action of an id. A second one would still run the command, but
    // UpdateCommandStates and ActionFor would not know it.
    actions_.emplace(id, action);
    return action;
}

void CMainFrame::CreateToolBars() {
    const QImage standard = ui::load_bitmap(IDB_STANDARD_TOOLBAR);
    standardBar_ = new CMyToolBar(ui::qt_text(shell::load_res_string(IDS_STANDARD_TOOLBAR)), this);
    standardBar_->setObjectName("Standard");
    standardBar_->setIconSize(QSize(kStandardToolbarImageSize, kStandardToolbarImageSize));
    const bool motion = host_.Edition() != 0;
    const std::span<const ToolButton> buttons =
        motion ? std::span<const ToolButton>(kMotionButtons) : std::span<const ToolButton>(kBaseButtons);
    for (const ToolButton& b : buttons) {
        if (b.id == kSeparator) {
            standardBar_->addSeparator();
            continue;
        }
        // An action that already exists is shared, so the button and its other places show one
        // state.
        QAction* action = ActionFor(b.id);
        if (!action) action = MakeAction(b.id, {}, strip_image(standard, b.image, kStandardToolbarImageSize));
        standardBar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, standardBar_);

    const QImage atc = ui::load_bitmap(IDB_ATC_TOOLBAR);
    // The lathe's changer is a turret, and a turret has no drawbar.
    const bool turret = host_.IsLathe();
    // The turret caption is a literal that has to be translated here, while the other comes from
    // the string resources. Only the visible caption changes with the language; the object name
    // below is fixed.
    std::string caption = turret ? std::string(kTurretToolbarCaption) : shell::load_res_string(IDS_ATC_TOOLBAR);
    if (turret) shell::translate_app_string(caption);
    atcBar_ = new CMyToolBar(ui::qt_text(caption), this);
    atcBar_->setObjectName(turret ? kTurretToolbarCaption : "ATC Control");
    ui::set_control_id(atcBar_, turret ? kTurretBarId : kAtcBarId);
    atcBar_->setIconSize(QSize(kAtcToolbarImageSize, kAtcToolbarImageSize));
    for (const ToolButton& b : kAtcButtons) {
        if (turret && b.id == ID_DRAWBAR) continue;
        atcBar_->addAction(MakeAction(b.id, {}, strip_image(atc, b.image, kAtcToolbarImageSize)));
    }
    addToolBar(Qt::TopToolBarArea, atcBar_);
    // The bars get a function rather than a value, so the flag is read when a bar asks and not
    // once at creation.
    for (CMyToolBar* bar : {standardBar_, atcBar_})
        bar->SetLayoutRestoring([this] { return (host_.AppState() & APP_RESTORING_LAYOUT) != 0; });
}

void CMainFrame::CreateStatusBar() {
    statusBar_ = new CCustomStatBar(this);
    statusBar_->setObjectName("StatusBar");
    statusBar_->SetPanes(kPanes, kPaneTips);
    setStatusBar(statusBar_);
}

// Each initializer gives run, enabled and checked in that order; an empty second entry leaves the
// command enabled at all times.
void CMainFrame::AddFrameCommands() {
    SetCommand(ID_APP_EXIT, {[this] { close(); }, {}, {}});
    // The stop code is stored before ctl_abort, so the reason is in place when the abort begins.
    // Without a context nothing happens, though OnCommand still reports the command as handled.
    SetCommand(ID_STOP, {[this] {
                             ControlContext* ctx = host_.Context();
                             if (!ctx) return;
                             ctx->stopCode = STOP_OPERATOR;
                             ctl_abort(ctx);
                         },
                         {},
                         {}});
    SetCommand(ID_ALWAYS_ON_TOP, {[this] { SetOnTop(!onTop_); }, {}, [this] { return onTop_; }});
    // isVisible() is also false while the frame itself is hidden, so the tick is right only after
    // an update made with the frame on screen.
    SetCommand(ID_VIEW_STANDARD_TOOLBAR, {[this] { standardBar_->setVisible(!standardBar_->isVisible()); },
                                          {},
                                          [this] { return standardBar_ && standardBar_->isVisible(); }});
    SetCommand(ID_VIEW_ATC_TOOLBAR, {[this] { atcBar_->setVisible(!atcBar_->isVisible()); },
                                     {},
                                     [this] { return atcBar_ && atcBar_->isVisible(); }});
    SetCommand(ID_VIEW_STATUS_BAR, {[this] { statusBar_->setVisible(!statusBar_->isVisible()); },
                                    {},
                                    [this] { return statusBar_ && statusBar_->isVisible(); }});
}

// Replaces the whole entry, rules included, so the last call for an id wins and the order of the
// Add... calls in OnCreate matters.
void CMainFrame::SetCommand(unsigned id, Command command) { commands_[id] = std::move(command); }

// An id not installed before gets a new entry here, with no state rule and therefore enabled.
void CMainFrame::SetAction(unsigned id, std::function<void()> run) { commands_[id].run = std::move(run); }

QAction* CMainFrame::ActionFor(unsigned id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// The enabled rule is asked again at this point, because an action's look dates from the last
// update and callers may pass an id without any action. False therefore also means that the
// command is disabled now.
bool CMainFrame::OnCommand(unsigned id) {
    const auto found = commands_.find(id);
    if (found == commands_.end() || !found->second.run) return false;
    if (found->second.enabled && !found->second.enabled()) return false;
    found->second.run();
    return true;
}

// Walks the actions, not the commands, so a command without an action costs nothing here. An
// action whose id has no run function is greyed.
void CMainFrame::UpdateCommandStates() {
    const bool starting = (host_.AppState() & APP_STARTING) != 0;
    for (const auto& [id, action] : actions_) {
        const auto found = commands_.find(id);
        const bool handled = found != commands_.end() && found->second.run;
        // Skips the check mark and the text as well as the enabled state.
        if (handled && starting && found->second.notAtStart) continue;
        action->setEnabled(handled && (!found->second.enabled || found->second.enabled()));
        const bool checkable = handled && static_cast<bool>(found->second.checked);
        action->setCheckable(checkable);
        // Follows setCheckable because QAction ignores setChecked on an action that is not
        // checkable. A click toggles such an action by itself; this puts back the real state. It
        // emits toggled, not triggered, so the command does not run again.
        if (checkable) action->setChecked(found->second.checked());
        if (handled && found->second.text) action->setText(found->second.text());
    }
    UpdateStatusPanes();
}

// Takes a snapshot for the rules. Without a context the machine fields keep their defaults. The
// two atomics are loaded one after the other, so they can stem from slightly different moments
// while the machine runs.
FrameRuleState CMainFrame::RuleState() const {
    FrameRuleState state;
    const ControlContext* ctx = host_.Context();
    state.hasContext = ctx != nullptr;
    if (ctx) {
        state.runFlags = ctx->runFlags.load();
        state.capabilities = ctx->capabilities.load();
        state.axisCount = ctx->axisCount;
        state.kind = ctx->kind;
    }
    state.wizardOpen = (host_.AppState() & APP_WIZARD_OPEN) != 0;
    state.motionEdition = host_.Edition() != 0;
    state.documentOpen = !NCDocuments::Instance().Frames().empty();
    state.access = host_.AccessTable();
    return state;
}

// Builds a new snapshot on each call, so the answer is current but not free.
bool CMainFrame::RuleAllows(unsigned id) const { return frame_command_enabled(RuleState(), id); }

void CMainFrame::UpdateStatusPanes() {
    if (!statusBar_) return;
    const ControlContext* ctx = host_.Context();
    // Without a context the pane is greyed, the same as for a machine that is not homed.
    statusBar_->SetPaneEnabled(statusBar_->CommandToIndex(ID_INDICATOR_HOMED), ctx && ctx->HasRunFlags(RUN_HOMED));
    // The keyboard's lock states where the platform reports them; greyed elsewhere.
    const KeyboardLocks locks = keyboard_locks();
    statusBar_->SetPaneEnabled(statusBar_->CommandToIndex(ID_INDICATOR_CAPS), locks.known && locks.capsLock);
    statusBar_->SetPaneEnabled(statusBar_->CommandToIndex(ID_INDICATOR_NUM), locks.known && locks.numLock);
    // The active program window's caret, lock and modified state.
    for (int id : {ID_INDICATOR_LINE, ID_INDICATOR_LOCK, ID_INDICATOR_MODIFIED}) {
        const std::string text = nc_indicator_text(static_cast<unsigned>(id));
        const int pane = statusBar_->CommandToIndex(id);
        statusBar_->SetPaneEnabled(pane, !text.empty());
        // An empty text only greys the pane; the text it last showed stays in it.
        if (!text.empty()) statusBar_->SetPaneText(pane, ui::qt_text(text));
    }
    // The clock moves only when the states are updated. The format is twelve-hour: 14:05 is shown
    // as 2:05 PM.
    statusBar_->SetPaneText(statusBar_->CommandToIndex(ID_INDICATOR_TIME), QTime::currentTime().toString("h:mm AP"));
}

void CMainFrame::SetStatusText(const QString& text) {
    if (statusBar_) statusBar_->SetPaneText(0, text);
}

void CMainFrame::ShowIdlePrompt() { SetStatusText(command_prompts(ID_IDLE_MESSAGE).status); }

// All four lookups need the caches that OnCreate makes; before that the pointers are null.
int CMainFrame::GetInputBitmap(const std::string& fileName, int& index) { return inputImages_->Get(fileName, index); }
int CMainFrame::GetInputBitmap(long resourceNumber, int& index) { return inputImages_->Get(resourceNumber, index); }
int CMainFrame::GetOutputBitmap(const std::string& fileName, int& index) { return outputImages_->Get(fileName, index); }
int CMainFrame::GetOutputBitmap(long resourceNumber, int& index) { return outputImages_->Get(resourceNumber, index); }

void CMainFrame::SetOnTop(bool on) {
    onTop_ = on;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        // Read before the flag changes, so that a frame not yet shown is not brought up by this
        // call.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) show();  // changing the flags hides the window
    }
    // Sets the tick at once instead of waiting for the next state update. It also runs when the
    // window flag already matched.
    if (QAction* action = ActionFor(ID_ALWAYS_ON_TOP)) {
        action->setCheckable(true);
        action->setChecked(on);
    }
}

// findChildren searches all levels and leaves out the frame itself. The list is collected before
// the first send, so widgets created by a handler are not reached, and a handler must not delete a
// widget still waiting in the list.
void CMainFrame::SendToDescendants(unsigned message, ui::WParam wParam, ui::LParam lParam) {
    for (QWidget* child : findChildren<QWidget*>()) ui::send_window_message(child, message, wParam, lParam, this);
}
