/*
 * Works the changer's parts one at a time and shows their state back. Buttons and the station
 * strip arrive in OnControlCommand, which commands the board and then has Refresh set the controls
 * from the changer's status, as the timer also does. Option 3 is on while the window is in use and
 * off during the terminal and after closing. A new spindle offset goes to the spindle link at
 * once, but accept must store it, and reject puts the old one back. accept also compares the
 * collet with its state at opening to correct the current tool.
 */
#include "control/tooling/ui/dlg_atc_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "control/panels/progress/progress_status.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/ui/carousel_button.h"
#include "control/tooling/ui/dlg_atc_terminal.h"
#include "control/tooling/ui/operate_texts.h"
#include "control/tooling/xt_device.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

constexpr int kOption3 = 3;
// Firmware from this version on is asked for the carousel position; with older firmware the strip
// counts the steps itself.
constexpr uint16_t kReadsPosition = 0x104;
constexpr int kPositionEveryTicks = 5;
constexpr int kStationsMode = 0, kToolsMode = 1;
constexpr int kFork = 1, kPlatter = 4, kChanger = 8;  // feature mask bits 0, 2, 3
constexpr uint32_t kEStopInput = 0, kDoorInput = 1;
// Added to a status bit's number when the device itself is asked, so bit 16 is queried as 176.
constexpr int kDeviceStatusBase = 160;

constexpr const char* kUnsafe = "The door must be closed and the E-Stop must be released";
constexpr const char* kClampFirst = "The Drawbar must be clamped before proceeding.";
constexpr const char* kUpdateOffset = "Are you sure you want to update the Spindle Home Offset Value?";
constexpr const char* kResetQuestion =
    "Resetting will cause all ATC outputs to be reset.\nThis may result in unexpected movement of ATC "
    "components.\n\nAre you sure you want to Reset the ATC?";
constexpr const char* kResetting = "Resetting ATC...  This will take a few seconds.";
// A status check box: shows a sensor bit, the operator cannot change it.
struct Sensor {
    int id;
    const char* caption;
    int bit;
};
// The order matters: the constructor picks entries by index, and the Changer group takes entry 5
// before entry 4 so that In stands above Out, like its buttons.
constexpr Sensor kSensors[] = {{1373, "Up", 16},   {1374, "Down", 17}, {1375, "Up", 21},
                               {1376, "Down", 20}, {1377, "Out", 19},  {1378, "In", 18}};

// The push-like command buttons that show an output's state: the second of
// each pair (platter down, changer out, drawbar unclamped) is down when its
// status bit is set; the fork's bit means up, so there the first is.
struct Pair {
    int first, second, bit;
    bool inverted;
};
// Refresh presses the second button when the bit differs from `inverted`. Bit 0 set gives true !=
// false, so 1358 is down; bit 2 set gives true != true, so 1361, the first of its pair, is down.
constexpr Pair kPairs[] = {
    {1357, 1358, 0, false}, {1359, 1360, 1, false}, {1361, 1362, 2, true}, {1363, 1364, 3, false}};

QPushButton* push(QWidget* parent, const char* text, int id, bool checkable = false) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setAutoDefault(false);
    b->setCheckable(checkable);
    ui::set_control_id(b, id);
    return b;
}

QCheckBox* sensor(QWidget* parent, const Sensor& s) {
    auto* box = new QCheckBox(QString::fromUtf8(s.caption), parent);
    ui::set_control_id(box, s.id);
    // Together with the focus policy this keeps mouse and keyboard out without disabling the box,
    // which would grey it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// One group: two command buttons and, for the parts that have them, the two
// sensors.
QGroupBox* part(QWidget* parent, const char* title, QPushButton* a, QPushButton* b, const Sensor* s1,
                const Sensor* s2) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* grid = new QGridLayout(box);
    a->setParent(box);
    b->setParent(box);
    grid->addWidget(a, 0, 0);
    grid->addWidget(b, 1, 0);
    if (s1) grid->addWidget(sensor(box, *s1), 0, 1);
    if (s2) grid->addWidget(sensor(box, *s2), 1, 1);
    return box;
}

int setting_int(const char* section, const char* key, int fallback) {
    SettingSectionScope scope(section);
    return app_settings().GetSettingInt(key, fallback);
}

// The section of the machine's spindle settings.
std::string spindle_section() {
    SettingSectionScope general(DEFAULT_SETTING_SECTION);
    return app_settings().GetSettingString("SpindleType", "Spindle");
}

// A local static is built on first use, so a factory can be set from start-up code whatever the
// order of static initialisation. Until one is set it tests false, and the dialog goes without a
// spindle link.
OrientingSpindleLinkFactory& spindle_link_factory() {
    static OrientingSpindleLinkFactory factory;
    return factory;
}

}  // namespace

void set_orienting_spindle_link_factory(OrientingSpindleLinkFactory factory) {
    spindle_link_factory() = std::move(factory);
}

// Turns degrees into a fraction of a revolution: offset 0.1 and angle 450 give 0.1 + 90 / 360 =
// 0.35. Whole turns drop out of the angle, and fmod keeps its sign, so -90 takes off 0.25. The sum
// itself is not wrapped.
double xt_home_offset_after(double offset, double angle) { return offset + std::fmod(angle, 360.0) / 360.0; }

CDlgATCConfig::CDlgATCConfig(ControlContext* ctx, CAtcXT* changer, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx), changer_(changer) {
    setWindowTitle("Automatic Tool Changer Control");
    auto* layout = new QVBoxLayout(this);
    auto* stripRow = new QHBoxLayout;
    stripRow->addWidget(push(this, "<<", 1345));
    // The strip has made the clicked cell current; the command moves the
    // carousel there.
    strip_ = new CCarouselButton(
        changer, [this](int) { OnCommand(ui::make_wparam(kStripId, ui::BN_CLICKED), 0); }, this);
    ui::set_control_id(strip_, kStripId);
    stripRow->addWidget(strip_, 1);
    stripRow->addWidget(push(this, ">>", 1346));
    layout->addLayout(stripRow);

    auto* parts = new QHBoxLayout;
    parts->addWidget(part(this, "Platter", push(this, "Up", 1357, true), push(this, "Down", 1358, true), &kSensors[0],
                          &kSensors[1]));
    parts->addWidget(
        part(this, "Changer", push(this, "In", 1359, true), push(this, "Out", 1360, true), &kSensors[5], &kSensors[4]));
    parts->addWidget(
        part(this, "Fork", push(this, "Up", 1361, true), push(this, "Down", 1362, true), &kSensors[2], &kSensors[3]));
    parts->addWidget(
        part(this, "Drawbar", push(this, "Clamp", 1363, true), push(this, "Unclamp", 1364, true), nullptr, nullptr));
    layout->addLayout(parts);

    auto* state = new QHBoxLayout;
    auto* ready = new QRadioButton("Ready...", this);
    ui::set_control_id(ready, 1379);
    auto* empty = new QRadioButton("Empty", this);
    ui::set_control_id(empty, 1381);
    for (QRadioButton* r : {ready, empty}) {
        // Ready and Empty are independent lights. They share a parent with Stations and Tools, so
        // with auto-exclusion on, all four would act as one group and only one could be lit.
        r->setAutoExclusive(false);
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->setFocusPolicy(Qt::NoFocus);
        state->addWidget(r);
    }
    state->addStretch(1);
    auto* stations = new QRadioButton("&Stations", this);
    ui::set_control_id(stations, 1395);
    auto* tools = new QRadioButton("Too&ls", this);
    ui::set_control_id(tools, 1396);
    state->addWidget(stations);
    state->addWidget(tools);
    layout->addLayout(state);

    auto* carousel = new QHBoxLayout;
    for (auto [text, id] : {std::pair{"Set &Home", 1371},
                            {"&Go Home", 1372},
                            {"Set Station Offset Here", 1393},
                            {"Set Carousel &Offset...", 1392},
                            {"Set Spi&ndle Offset...", 1394}})
        carousel->addWidget(push(this, text, id));
    layout->addLayout(carousel);

    auto* spindle = new QGroupBox("Spindle", this);
    auto* spindleRow = new QHBoxLayout(spindle);
    spindleRow->addWidget(push(spindle, "Home...", 1397));
    spindleRow->addWidget(push(spindle, "Set Offset", 1398));
    spindleRow->addWidget(push(spindle, "Test...", 1399));
    layout->addWidget(spindle);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(push(this, "&Terminal Mode...", 1380));
    bottom->addWidget(push(this, "R&eset ATC...", 1400));
    bottom->addWidget(push(this, "&Parms...", 1391));
    bottom->addStretch(1);
    QPushButton* done = push(this, "Done", 1);
    done->setDefault(true);
    bottom->addWidget(done);
    layout->addLayout(bottom);

    for (int hidden : {1393, 1394}) Control(hidden)->hide();
    // Set Offset stays disabled until OrientSpindle has homed the spindle, since the offset is
    // taken from the spindle's angle.
    Control(1398)->setEnabled(false);
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    // Paired with the call in the destructor that passes false.
    ctl_keep_spindle_mode(ctx_, true);
    // The link exists only on a KIND_NEXTMOVE control with a factory set, so spindle_ may stay
    // null and each use tests it. The offset read here is the one reject goes back to.
    if (OnNextMove() && spindle_link_factory()) spindle_ = spindle_link_factory()(ctx_);
    if (spindle_) offsetAtOpen_ = spindle_->homeOffset();
}

// Runs however the window was closed. The strip can still be asked for its mode, because Qt
// deletes child widgets later, in the base class destructor. Spindle mode 0 is set only if
// OrientSpindle had switched it, and before the keep is lifted.
CDlgATCConfig::~CDlgATCConfig() {
    if (changer_) changer_->SendOption(kOption3, false);
    {
        SettingSectionScope scope("Settings");
        app_settings().WriteSettingInt("XTCfgBarType", strip_->Mode());
    }
    if (modeSwitched_) ctl_set_spindle_mode(ctx_, 0);
    ctl_keep_spindle_mode(ctx_, false);
}

QAbstractButton* CDlgATCConfig::Control(int id) const { return ui::find_control_as<QAbstractButton>(this, id); }

bool CDlgATCConfig::OnNextMove() const { return ctx_ && ctl_live_status(ctx_).kind == KIND_NEXTMOVE; }

// False without a changer. The status word is loaded anew for each bit, so two bits read one after
// the other may come from different updates.
bool CDlgATCConfig::StatusBit(int bit) const { return changer_ && (changer_->statusWord.load() >> bit) & 1u; }

// Without a sensor, or without a changer, the spindle counts as not empty. An open drawbar then
// still makes the configuration unverified, and accept does not clear the current tool on a guess.
bool CDlgATCConfig::SpindleEmpty() const {
    const int state = changer_ ? changer_->GetColletState() : COLLET_NO_SENSOR;
    return state != COLLET_HOLDING && state != COLLET_NO_SENSOR;
}

void CDlgATCConfig::HideFeatures() {
    // -1 has all bits set, so nothing is hidden when there is no changer to ask.
    const int mask = changer_ ? changer_->GetFeatureMask() : -1;
    const auto hide = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            if (QWidget* w = ui::find_control(this, id)) w->hide();
    };
    if (!(mask & kPlatter)) hide({1357, 1358, 1373, 1374});
    if (!(mask & kChanger)) hide({1359, 1360, 1378, 1377});
    if (!(mask & kFork)) hide({1361, 1362, 1375, 1376});
}

void CDlgATCConfig::OnInitDialog() {
    CDlgBase::OnInitDialog();
    Refresh();
    HideFeatures();
    timer_->start(kTickMs);
    if (changer_) changer_->SendOption(kOption3, true);
    emptyAtOpen_ = SpindleEmpty();
    // Any stored value other than 0 means the tools mode, so a damaged setting still gives a valid
    // one.
    const int mode = setting_int("Settings", "XTCfgBarType", kToolsMode) == kStationsMode ? kStationsMode : kToolsMode;
    strip_->SetMode(mode);
    Control(mode == kStationsMode ? 1395 : 1396)->setChecked(true);
    if (!setting_int("XTSettings", "DebugATC", 0)) Control(1391)->hide();
    // Without a spindle link there is nothing to home or test; Set Offset stays visible but
    // disabled, as only OrientSpindle enables it.
    if (!OnNextMove() || !spindle_) {
        Control(1397)->hide();
        Control(1399)->hide();
    }
    // Without the card the board is worked from its own menu.
    if (!OnNextMove()) QTimer::singleShot(0, this, [this] { OnCommand(ui::make_wparam(1380, ui::BN_CLICKED), 0); });
}

void CDlgATCConfig::Refresh() {
    if (!changer_) return;
    for (const Sensor& s : kSensors)
        if (auto* box = Control(s.id)) box->setChecked(StatusBit(s.bit));
    for (const Pair& pair : kPairs) {
        const bool second = StatusBit(pair.bit) != pair.inverted;
        Control(pair.first)->setChecked(!second);
        Control(pair.second)->setChecked(second);
    }
    Control(1379)->setChecked(changer_->statusExtra.load() & 0x2);
    Control(1381)->setChecked(StatusBit(23));
    // Bit 3 is the unclamped drawbar. If the spindle was not known to be empty at opening, a tool
    // may now be swapped by hand with the collet reading the same afterwards, so the configuration
    // becomes unverified as soon as the open drawbar is seen.
    if (StatusBit(3) && !emptyAtOpen_) changer_->SetConfigVerified(0);
    // The count advances only on firmware that reports its position, and each fifth Refresh asks
    // for it, which keeps the extra traffic to the board down. A failed read leaves the strip
    // where it was.
    if (changer_->firmwareVersion >= kReadsPosition && ++ticks_ % kPositionEveryTicks == 0) {
        uint8_t position = 0;
        if (changer_->ReadCarouselPosition(&position) == XT_OK) strip_->SetCurrent(position);
    }
}

// A command that is not allowed is dropped without a message. Clicking a checkable button has
// already toggled it, and the Refresh that follows sets it back to the real state.
void CDlgATCConfig::Send(int code, bool allowed) {
    if (allowed && changer_) changer_->SendSimple(static_cast<uint8_t>(code));
}

void CDlgATCConfig::StepCarousel(int direction) {
    changer_->SendStationByte(23, direction > 0 ? 1 : 0);
    // Older firmware cannot be asked where it stands, so the strip is moved along with the
    // command; SetCurrent wraps, so a step back from 0 shows the last station. With newer firmware
    // the strip waits for the position Refresh reads.
    if (changer_->firmwareVersion < kReadsPosition) strip_->SetCurrent(strip_->Current() + direction);
}

// Either input being on refuses the spindle move, and so does an open drawbar, which would let go
// of the tool. The operator is told which of the two it was.
bool CDlgATCConfig::SpindleSafe() {
    if (ctl_input_on(ctx_, kEStopInput) || ctl_input_on(ctx_, kDoorInput)) {
        shell::message_box_tr(kUnsafe, shell::MB_OK | shell::MB_ICONWARNING);
        return false;
    }
    if (changer_->IsDrawbarOpen()) {
        shell::message_box_tr(kClampFirst, shell::MB_OK | shell::MB_ICONWARNING);
        return false;
    }
    return true;
}

// Serves both Home and Test: Home forgets the stored home before homing, Test does not. Whatever
// the outcome, the window is enabled again at the end.
void CDlgATCConfig::OrientSpindle(bool home) {
    if (!SpindleSafe() || !OnNextMove()) return;
    // Disabled while the spindle is being worked, so that no further click starts a second command
    // in the middle.
    setEnabled(false);
    // Switched at most once for the life of the window and remembered, so that the destructor
    // knows to set mode 0.
    if (!modeSwitched_) {
        ctl_set_spindle_mode(ctx_, 1);
        modeSwitched_ = true;
    }
    if (home) ctl_forget_spindle_home(ctx_);
    ctl_home_spindle(ctx_);
    // The state is asked for after homing, and it decides both whether the spindle is oriented and
    // whether Set Offset may be used. A failed attempt therefore also disables Set Offset again
    // after an earlier success.
    const bool homed = ctl_spindle_homed(ctx_);
    if (homed) ctl_orient_spindle(ctx_, 0, 100);
    Control(1398)->setEnabled(homed);
    setEnabled(true);
}

// The angle is read after the question, so it is the one at the moment of the answer; if the read
// fails the offset stays as it was. offsetChanged_ tells accept there is something to store and
// reject that there is something to undo. Pressing it again adds to the offset already changed,
// not to the one at opening.
void CDlgATCConfig::SetOffset() {
    if (!OnNextMove() || !spindle_) return;
    if (shell::message_box_tr(kUpdateOffset, shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDYES) return;
    double angle = 0;
    if (!ctl_read_spindle_angle(ctx_, &angle)) return;
    spindle_->setHomeOffset(xt_home_offset_after(spindle_->homeOffset(), angle));
    offsetChanged_ = true;
    QApplication::beep();
}

void CDlgATCConfig::ResetBoard() {
    if (shell::message_box_tr(kResetQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION) != shell::IDYES) return;
    ProgressStatus progress;
    // The progress record is local, so progress_end has to come before the method returns; the
    // window is shown at once because Initialise keeps this method busy until it is done.
    progress_begin(kResetting, &progress, nullptr);
    progress_show_now(&progress);
    changer_->Initialise(0, 0);
    progress_end(&progress);
}

// Option 3 goes off and polling stops before the terminal opens, so the two do not talk to the
// board at the same time. What was done in the terminal is not known here, so the configuration
// becomes unverified afterwards.
void CDlgATCConfig::RunTerminal() {
    changer_->SendOption(kOption3, false);
    timer_->stop();
    {
        CDlgATCTerminal terminal(changer_, this);
        terminal.exec();
    }
    changer_->SetConfigVerified(0);
    changer_->SendOption(kOption3, true);
    // On other controls OnInitDialog opened the terminal by itself, so this window closes along
    // with it instead of polling again.
    if (OnNextMove())
        timer_->start(kTickMs);
    else
        reject();
}

void CDlgATCConfig::accept() {
    XtDevice* device = changer_ ? changer_->Device() : nullptr;
    if (OnNextMove() && device) {
        // Reads the bits from the device itself rather than from the status word Refresh uses.
        const auto bit = [device](int n) { return device->IsStatusBitSet(kDeviceStatusBase + n); };
        // Asks when the platter is not up (16), the fork is not down (20) or the drawbar is
        // unclamped (3). Yes keeps the window open; any other answer goes on closing with the
        // parts as they are.
        if ((!bit(16) || !bit(20) || bit(3)) &&
            shell::message_box_tr(kLowerStationsQuestion, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES)
            return;
    }
    const bool emptyNow = SpindleEmpty();
    // A change either way makes the configuration unverified. Only the loss of a tool has a known
    // result, so only then does the current tool become 0, followed by a refresh of its offset.
    if (emptyAtOpen_ != emptyNow) changer_->SetConfigVerified(0);
    if (!emptyAtOpen_ && emptyNow) {
        ctl_set_current_tool(ctx_, 0);
        ctl_refresh_tool_offset(ctx_);
    }
    CDlgBase::accept();
    // Stored only if SetOffset changed it, in the section that the SpindleType setting names, or
    // "Spindle" when there is none.
    if (offsetChanged_ && OnNextMove() && spindle_) {
        SettingSectionScope spindle(spindle_section().c_str());
        app_settings().WriteSettingDouble("HomeOffset", spindle_->homeOffset());
    }
}

void CDlgATCConfig::reject() {
    CDlgBase::reject();
    // Only an offset this window changed is put back: one that came from
    // elsewhere while it was open (a new spindle set-up) is left alone.
    if (offsetChanged_ && OnNextMove() && spindle_) spindle_->setHomeOffset(offsetAtOpen_);
}

bool CDlgATCConfig::OnControlCommand(int id, unsigned notification) {
    if (!changer_) return CDlgBase::OnControlCommand(id, notification);
    // Some moves depend on a sensor so that parts do not meet: platter up needs the changer in
    // (18), changer out needs the platter down (17), and both carousel home commands need the fork
    // down (20). The commands without a condition are sent as they are.
    switch (id) {
    case kStripId: changer_->SendStationByte(24, strip_->Current()); break;
    case 1345: StepCarousel(-1); break;
    case 1346: StepCarousel(1); break;
    case 1357: Send(12, StatusBit(18)); break;
    case 1358: Send(13); break;
    case 1359: Send(14); break;
    case 1360: Send(15, StatusBit(17)); break;
    case 1361: Send(17); break;
    case 1362: Send(16); break;
    case 1363: changer_->ClampDrawbar(); break;
    case 1364: changer_->UnclampDrawbar(); break;
    case 1371: Send(22, StatusBit(20)); break;
    case 1372: Send(21, StatusBit(20)); break;
    case 1393: Send(46); break;
    case 1395: strip_->SetMode(kStationsMode); break;
    case 1396: strip_->SetMode(kToolsMode); break;
    case 1397: OrientSpindle(true); break;
    case 1398: SetOffset(); break;
    case 1399: OrientSpindle(false); break;
    case 1400: ResetBoard(); break;
    // Returns without the Refresh below, since RunTerminal may already have closed this window.
    case 1380: RunTerminal(); return true;
    case 1391:
    case 1392:
    case 1394: break;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
    Refresh();
    return true;
}
