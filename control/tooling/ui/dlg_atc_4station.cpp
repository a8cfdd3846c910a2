/*
 * Lets the operator move four stations and the drawbar by hand, and keeps the control's record of
 * the spindle's tool in step with what was done. A click arrives in OnControlCommand, which has
 * the part moved and then calls Refresh; the timer calls Refresh too, so the radios show where the
 * changer stands rather than what was clicked. OnInitDialog notes whether the collet held a tool,
 * and MoveDrawbar and accept use that to decide whether the changer's configuration becomes
 * unverified. The changer pointer must not be null.
 */
#include "control/tooling/ui/dlg_atc_4station.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/tooling/atc4_station.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/tool_texts.h"
#include "control/tooling/ui/operate_texts.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace {

constexpr int kStations = 4;
// Indexed by station. The ids follow no even step (1187 raises the first station and 1188 lowers
// it, but 1190 raises the second and 1189 lowers it), so they are looked up here, not computed.
constexpr int kLowered[kStations] = {1188, 1189, 1191, 1193};
constexpr int kRaised[kStations] = {1187, 1190, 1192, 1194};
constexpr int kClamped = 1195, kUnclamped = 1196;
constexpr int kToolInSpindle = 1199, kToolInPosition = 1200, kTurning = 1201, kAir = 1202, kLocked = 1203;
constexpr int kClock = 1197, kUnlock = 1198, kInterfaceText = 1204;
// The interface box's unlock controls are for servicing it: they show with
// bit 0 of the application's debug value.
constexpr int kDebugInterface = 0x1;
// As many unlock clocks as the changer gives its box when opening the port.
constexpr int kDefaultUnlockClocks = 25;
constexpr const char* kStationError = "Error raising or lowering tool station";
constexpr const char* kDrawbarError = "Error opening/closing draw bar";

// A pair of radios of their own group (a station or the drawbar).
QGroupBox* pair(QWidget* parent, const QString& title, const char* a, int idA, const char* b, int idB) {
    // Radio buttons under one parent exclude each other, so each pair needs its own box; in a
    // shared one, choosing a position for one station would clear the others.
    auto* box = new QGroupBox(title, parent);
    auto* row = new QVBoxLayout(box);
    row->addWidget(ui::make_control<QRadioButton>(box, a, idA));
    row->addWidget(ui::make_control<QRadioButton>(box, b, idB));
    return box;
}

int debug_value() {
    SettingSectionScope scope(DEFAULT_SETTING_SECTION);
    return app_settings().GetSettingInt("Debug", 0);
}

}  // namespace

// A null context counts as tool 0. A tool the library does not define gives just its number, such
// as "T3".
std::string tool_in_spindle_text(ControlContext* ctx) {
    const int tool = ctx ? ctl_live_status(ctx).currentTool : 0;
    if (tool <= 0) return reference_tool_description();
    std::string text = "T" + std::to_string(tool);
    const std::shared_ptr<CToolLibrary> library = app_tool_library();
    if (library && library->IsToolDefined(tool)) {
        std::string kind;
        library->GetTool(tool).GetShortDescription(kind, ctl_live_status(ctx).metric);
        text += "  " + kind;
    }
    return text;
}

CDlgATC::CDlgATC(ControlContext* ctx, CAtc4Station* changer, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx), changer_(changer) {
    setWindowTitle("Operate ATC");
    auto* layout = new QVBoxLayout(this);
    auto* stations = new QHBoxLayout;
    for (int s = 0; s < kStations; ++s)
        stations->addWidget(pair(this, QString("Station %1").arg(s + 1), "Raised", kRaised[s], "Lowered", kLowered[s]));
    stations->addWidget(pair(this, "Draw Bar", "Clamped", kClamped, "Unclamped", kUnclamped));
    layout->addLayout(stations);
    auto* values = new QGridLayout;
    int row = 0;
    for (auto [text, id] : {std::pair{"Tool In Spindle:", kToolInSpindle},
                            {"Tool In Position:", kToolInPosition},
                            {"Spindle Rotating:", kTurning},
                            {"Air Pressure OK:", kAir},
                            {"Hardware Locked:", kLocked}}) {
        values->addWidget(new QLabel(text, this), row, 0);
        auto* value = new QLabel(this);
        ui::set_control_id(value, id);
        values->addWidget(value, row++, 1);
    }
    layout->addLayout(values);
    auto* buttons = new QHBoxLayout;
    auto* interfaceText = new QLabel("Interface:", this);
    ui::set_control_id(interfaceText, kInterfaceText);
    buttons->addWidget(interfaceText);
    for (auto [text, id] : {std::pair{"C&lock", kClock}, {"&Unlock", kUnlock}}) {
        auto* button = new QPushButton(text, this);
        ui::set_control_id(button, id);
        // Keeps Enter for Close: a push button in a dialog is auto-default and would take the key
        // while it has the focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* close = new QPushButton("&Close", this);
    ui::set_control_id(close, 1);
    close->setDefault(true);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
}

QRadioButton* CDlgATC::Radio(int id) const { return ui::find_control_as<QRadioButton>(this, id); }

QString CDlgATC::Value(int id) const {
    const auto* label = ui::find_control_as<QLabel>(this, id);
    return label ? label->text() : QString();
}

bool CDlgATC::NoColletSensor() const { return changer_->GetColletState() == COLLET_NO_SENSOR; }

void CDlgATC::OnInitDialog() {
    CDlgBase::OnInitDialog();
    // Anything but holding counts as empty here, including a changer with no collet sensor, so
    // MoveDrawbar has to test for that case separately.
    emptyAtOpen_ = changer_->GetColletState() != COLLET_HOLDING;
    const bool debug = debug_value() & kDebugInterface;
    for (int id : {kClock, kUnlock, kInterfaceText})
        if (QWidget* w = ui::find_control(this, id)) w->setVisible(debug);
    Refresh();
    timer_->start(kTickMs);
}

void CDlgATC::Refresh() {
    const auto show = [this](int id, bool yes) {
        if (auto* label = ui::find_control_as<QLabel>(this, id)) label->setText(yes ? "YES" : "NO");
    };
    show(kTurning, changer_->IsSpindleTurning());
    show(kAir, changer_->IsAirPressureOk());
    show(kToolInPosition, changer_->IsToolInPosition());
    show(kLocked, changer_->IsLocked());
    // Without a collet sensor the control's own record says what the spindle holds.
    if (NoColletSensor()) {
        if (auto* label = ui::find_control_as<QLabel>(this, kToolInSpindle))
            label->setText(QString::fromStdString(tool_in_spindle_text(ctx_)));
    } else {
        show(kToolInSpindle, changer_->GetColletState() != COLLET_EMPTY);
    }
    // Checking one radio clears the other of its pair, so one call sets both.
    for (int s = 0; s < kStations; ++s) Radio(changer_->IsStationUp(s) ? kRaised[s] : kLowered[s])->setChecked(true);
    Radio(changer_->IsDrawbarOpen() ? kUnclamped : kClamped)->setChecked(true);
}

// Ends without a message here if the air pressure wait fails; the Refresh in OnControlCommand then
// puts the radio back.
void CDlgATC::MoveStation(int station, bool raise) {
    if (!atc_wait_air_pressure(ctx_)) return;
    if (!changer_->SetStationUp(station, raise ? 1 : 0))
        shell::message_box_tr(kStationError, shell::MB_OK | shell::MB_ICONWARNING);
}

// Opening first clears output 0 and waits for the spindle to stop; clamping skips both. If either
// wait fails, the method returns before it commands the drawbar.
void CDlgATC::MoveDrawbar(bool open) {
    if (open) {
        ctl_set_output(ctx_, 0, 0);
        if (!atc_wait_spindle_stop(ctx_)) return;
    }
    if (!atc_wait_air_pressure(ctx_)) return;
    if (!changer_->SetDrawbar(open ? 1 : 0)) {
        shell::message_box_tr(kDrawbarError, shell::MB_OKCANCEL | shell::MB_ICONWARNING);
        return;
    }
    // An open drawbar lets a tool be swapped unnoticed: with a tool held at the start, the collet
    // sensor reads the same before and after, and without a sensor there is nothing to compare. A
    // spindle known to be empty at the start is left to accept, which sees whether a tool has come
    // in.
    if (open && (!emptyAtOpen_ || NoColletSensor())) changer_->SetConfigVerified(0);
}

bool CDlgATC::OnControlCommand(int id, unsigned notification) {
    // One click at a time: a wait dialog may be up while another arrives.
    if (busy_) return true;
    busy_ = true;
    bool handled = true;
    if (id == kClamped || id == kUnclamped) {
        MoveDrawbar(id == kUnclamped);
    } else if (id == kClock) {
        // Sends the stored level and then flips it: the first click gives 0, the next 1, so two
        // clicks make one full cycle of the line.
        changer_->ClockUnlockLine(clockLevel_);
        clockLevel_ = !clockLevel_;
    } else if (id == kUnlock) {
        changer_->Unlock(app_settings().GetSettingInt("MaxUnlockAttempts", kDefaultUnlockClocks));
    } else {
        handled = false;
        for (int s = 0; s < kStations; ++s) {
            if (id != kRaised[s] && id != kLowered[s]) continue;
            MoveStation(s, id == kRaised[s]);
            handled = true;
        }
    }
    busy_ = false;
    // Other ids go to the base class with busy_ already cleared, and without a Refresh.
    if (!handled) return CDlgBase::OnControlCommand(id, notification);
    // Refused moves put the radios back where the changer stands.
    Refresh();
    return true;
}

void CDlgATC::accept() {
    bool unsafe = false;
    // Stops at the first raised station; the drawbar is looked at only when all four are down.
    for (int s = 0; s < kStations && !unsafe; ++s) unsafe = changer_->IsStationUp(s);
    if (!unsafe) unsafe = changer_->IsDrawbarOpen();
    // Yes keeps the window open so the parts can still be moved; any other answer closes it with
    // them as they stand.
    if (unsafe &&
        shell::message_box_tr(kLowerStationsQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES)
        return;
    // Compares the collet with its state at opening. Empty then holding means a tool of unknown
    // number went in, so the configuration becomes unverified. Holding then not holding means the
    // tool is gone, so the current tool also becomes 0 and its offset is refreshed, in that order.
    // Holding both times changes nothing here, as MoveDrawbar has already dealt with a possible
    // swap.
    if (!NoColletSensor()) {
        const bool holdsNow = changer_->GetColletState() == COLLET_HOLDING;
        if (emptyAtOpen_ && holdsNow) changer_->SetConfigVerified(0);
        if (!emptyAtOpen_ && !holdsNow) {
            changer_->SetConfigVerified(0);
            ctl_set_current_tool(ctx_, 0);
            ctl_refresh_tool_offset(ctx_);
        }
    }
    CDlgBase::accept();
}
