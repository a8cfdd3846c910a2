/*
 * Runs the dialogs in which the operator jogs by arrow button or key, and undoes their effect on
 * the machine's jog settings afterwards. Button and key messages end in StartJog, which looks up
 * the axes of a jog position, lets FilterJog change them or turn the jog into a step, and starts
 * the motion; a poll posted from there and from the timer follows it. OnInitDialog saves feed,
 * step and continuous mode, and Finish puts them back once, whether the dialog is closed or just
 * destroyed. The resume dialog adds a bit mask of axes out of place, which its Continue button,
 * jog filter and blinking arrows share.
 */
#include "control/panels/jog_panel/dlg_jog_modal.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <cmath>
#include <mutex>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_arrows.h"
#include "control/panels/jog_panel/jog_key_hook.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"

namespace {

constexpr int kSpeedBitmaps[3][3] = {{199, 200, 201}, {202, 203, 204}, {205, 206, 207}};
constexpr uint8_t MOTION_STOPPED_BIT = 0x1;
constexpr uint8_t kDiagonal = 0x3;           // X and Y together
constexpr double kPositionTolerance = 10.0;  // times the machine's MinDist

// Set in OnInitDialog and cleared in Finish, there only if it still points to the dialog that is
// finishing.
CDlgJogModalBase* g_current = nullptr;

// The arrows: id, picture, jog position, and the axis and direction it
// stands for in the resume dialog's blinking.
struct ArrowSpec {
    int id;
    int bitmap;
    int position;
    int row, column;
};
// Position is an index into the machine's quadrant tables. Row and column are the grid cell before
// the constructor moves it down one row.
constexpr ArrowSpec kArrows[] = {
    {IDC_MODAL_Y_PLUS, 291, 7, 0, 1}, {IDC_MODAL_Z_PLUS, 293, 10, 0, 3}, {IDC_MODAL_X_MINUS, 289, 3, 1, 0},
    {IDC_MODAL_X_PLUS, 290, 5, 1, 2}, {IDC_MODAL_Y_MINUS, 292, 1, 2, 1}, {IDC_MODAL_Z_MINUS, 294, 9, 2, 3},
    {IDC_MODAL_A_PLUS, 296, 2, 0, 4}, {IDC_MODAL_A_MINUS, 295, 8, 2, 4},
};

bool is_fourth_axis_arrow(int id) { return id == IDC_MODAL_A_PLUS || id == IDC_MODAL_A_MINUS; }

}  // namespace

CDlgJogModalBase::CDlgJogModalBase(int templateId, QWidget* parent, ControlContext* ctx, CDlgJog* panel)
    : CDlgBase(templateId, parent, ctx), ctx_(ctx), panel_(panel), layout_(new QGridLayout(this)) {
    // The shift by one row keeps grid row 0 free for the heading of a derived dialog: Y plus at
    // (0, 1) lands in row 1, the lowest arrows in row 3, and the speed buttons follow in row 4.
    for (const ArrowSpec& a : kArrows) AddArrow(a.id, a.position, a.row + 1, a.column);
    const char* speedTexts[] = {"Slow", "Med", "Fast"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new CODCheckBox(this);
        b->AttachBitmaps(kJogSpeedButtons[i], kSpeedBitmaps[i][0], kSpeedBitmaps[i][1], kSpeedBitmaps[i][2],
                         ODS_NORMAL_CURSOR);
        b->setText(speedTexts[i]);
        layout_->addWidget(b, 4, i);
    }
    auto* ok = new QPushButton("OK", this);
    ui::set_control_id(ok, 1);
    auto* cancel = new QPushButton("Cancel", this);
    ui::set_control_id(cancel, 2);
    layout_->addWidget(ok, 5, 1);
    layout_->addWidget(cancel, 5, 2);
    if (panel_) speeds_ = panel_->Speeds();
}

// Covers a dialog destroyed without passing through done(); after done() the call returns at once.
CDlgJogModalBase::~CDlgJogModalBase() { Finish(); }

CDlgJogModalBase* CDlgJogModalBase::Current() { return g_current; }

void CDlgJogModalBase::AddArrow(int id, int position, int row, int column) {
    auto* arrow = new CJogBtn(this);
    const ArrowSpec* spec = nullptr;
    for (const ArrowSpec& a : kArrows)
        if (a.id == id) spec = &a;
    // The product's arrow pictures when they are there, drawn ones otherwise.
    QImage picture = spec ? ui::load_bitmap(spec->bitmap) : QImage();
    if (picture.isNull()) picture = jog_arrow_for_position(ctx_, position);
    arrow->Attach(id, picture);
    arrow->setFixedSize(40, 30);
    // The text is data, not just a caption: event() reads the jog position back from it with
    // toInt, which gives 0 for text that is not a number.
    arrow->setText(QString::number(position));
    if (is_fourth_axis_arrow(id)) show_for_fourth_axis(arrow, true, ctx_);
    arrows_.push_back(arrow);
    layout_->addWidget(arrow, row, column);
}

CJogBtn* CDlgJogModalBase::Arrow(int id) const { return ui::find_control_as<CJogBtn>(this, id); }

void CDlgJogModalBase::OnInitDialog() {
    CDlgBase::OnInitDialog();
    // Read before SelectSpeed below changes the feed, or the restore would give back the dialog's
    // own speed.
    savedFeed_ = ctl_live_status(ctx_).linearFeed;
    savedContinuous_ = ctl_status(ctx_).continuousJog;
    savedStep_ = ctl_status(ctx_).jogStep;
    ctl_set_motion_flags(ctx_, MOTION_STOPPED_BIT);
    // Until this is set Finish does nothing, so a dialog that was built but not initialised leaves
    // the machine's settings alone.
    started_ = true;
    timer_.start(kTimerMs, this);
    // Taken again because the panel's speeds may have changed since the constructor copied them.
    // Without a panel the defaults 2, 30 and 100 stay.
    if (panel_) speeds_ = panel_->Speeds();
    SelectSpeed(panel_ && panel_->SpeedIndex() >= 0 ? panel_->SpeedIndex() : 0);
    g_current = this;
    hook_ = std::make_unique<JogKeyHook>(this, JogHookTable::Modal);
    hook_->Install();
}

// An index outside 0 to 2 or equal to the current one is ignored. As speedIndex_ starts at -1, the
// first call from OnInitDialog does send a feed to the machine.
void CDlgJogModalBase::SelectSpeed(int index) {
    if (index < 0 || index > 2 || index == speedIndex_) return;
    speedIndex_ = index;
    for (int i = 0; i < 3; ++i)
        if (auto* b = ui::find_control_as<CODCheckBox>(this, kJogSpeedButtons[i])) b->SetChecked(i == index);
    ctl_set_linear_feed(ctx_, speeds_[index]);
}

// Serves starts and stops alike. jog_stop_or_abort comes first in the condition, so it also sees
// positions outside the 32-entry tables; when it returns true, no new motion starts.
int CDlgJogModalBase::StartJog(int position) {
    int refused = 0;
    if (!jog_stop_or_abort(ctx_, motion_, position) && position >= 0 && position < 32) {
        uint8_t axes = ctl_live_status(ctx_).quadrantAxes[position];
        // Diagonals move two axes at once: never here.
        if ((axes & kDiagonal) == kDiagonal) return 0;
        const uint8_t negative = ctl_live_status(ctx_).quadrantNeg[position];
        // If this leaves no axis, FilterJog is not asked and nothing starts, but the poll is still
        // posted and the result is 0.
        axes = ctl_filter_limited_axes(ctx_, axes, negative);
        // FilterJog gets this by reference and may set it to 0, which makes the jog a step of the
        // set size.
        int continuous = 1;
        if (axes) axes = FilterJog(axes, continuous, position);
        if (axes) {
            // The mode is sent only when it changes: a step switches it to 0, and the next held
            // jog finds the difference and switches it back to 1.
            if (ctl_status(ctx_).continuousJog != continuous) {
                ctl_set_continuous_jog(ctx_, static_cast<uint8_t>(continuous));
                ctl_apply_jog_settings(ctx_);
            }
            refused = jog_start(ctx_, motion_, axes, negative);
        }
    }
    // Posted rather than called, so the poll runs from the event loop after the button or key
    // message has been handled.
    ui::post_window_message(this, ui::UWM_JOG_POLL, 0, 0);
    return refused;
}

uint8_t CDlgJogModalBase::FilterJog(uint8_t axes, int&, int) { return axes; }

// While the axes move, a limit abort goes first and returns with the flag untouched; otherwise a
// pending stop is asked for again through StartJog, and the flag is cleared afterwards.
void CDlgJogModalBase::OnJogPoll() {
    jog_poll(ctx_, motion_);
    if (motion_.moving) {
        if (jog_abort_at_limit(ctx_, motion_)) return;
        if (motion_.stopPending) StartJog(kJogStopPosition);
    }
    motion_.stopPending = false;
}

// State 0 starts the jog and 1 stops it; other states are ignored.
void CDlgJogModalBase::OnJogKey(int position, int state) {
    if (state == 0)
        StartJog(position);
    else if (state == 1)
        StartJog(kJogStopPosition);
}

bool CDlgJogModalBase::OnControlCommand(int id, unsigned notification) {
    // Both the range test and the subtraction need the three speed button ids to be consecutive
    // and in the order of speeds_.
    if (notification == ui::BN_CLICKED && id >= kJogSpeedButtons[0] && id <= kJogSpeedButtons[2]) {
        SelectSpeed(id - kJogSpeedButtons[0]);
        return true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

bool CDlgJogModalBase::event(QEvent* event) {
    if (auto* m = ui::WindowMessage::from(event)) {
        switch (m->message()) {
        case ui::UWM_BUTTON_PRESSED: {
            CJogBtn* arrow = Arrow(static_cast<int>(m->wParam()));
            if (!arrow) break;
            // A non-zero lParam is a press and jogs the arrow's position; zero is the release and
            // stops.
            StartJog(m->lParam() ? arrow->text().toInt() : kJogStopPosition);
            return true;
        }
        case ui::UWM_JOG_KEY: OnJogKey(static_cast<int>(m->wParam()), static_cast<int>(m->lParam())); return true;
        case ui::UWM_JOG_POLL: OnJogPoll(); return true;
        default: break;
        }
    }
    return CDlgBase::event(event);
}

void CDlgJogModalBase::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return CDlgBase::timerEvent(event);
    OnTick();
    ui::post_window_message(this, ui::UWM_JOG_POLL, 0, 0);
}

void CDlgJogModalBase::RestoreJogSettings() {
    ctl_set_linear_feed(ctx_, savedFeed_);
    // Compared with the live mode, because a step jog may have left it at 0. The step size below
    // goes back unconditionally, since FilterJog in the resume dialog overwrites it.
    if (ctl_status(ctx_).continuousJog != savedContinuous_) {
        ctl_set_continuous_jog(ctx_, savedContinuous_);
        ctl_apply_jog_settings(ctx_);
    }
    ctl_set_jog_step(ctx_, savedStep_);
    ctl_set_motion_flags(ctx_, MOTION_STOPPED_BIT);
}

// Reached from done() and from the destructor; finished_ makes the second call do nothing, so
// settings changed after the dialog closed are not overwritten.
void CDlgJogModalBase::Finish() {
    if (!started_ || finished_) return;
    finished_ = true;
    timer_.stop();
    if (g_current == this) g_current = nullptr;
    if (hook_) hook_->Remove();
    // The panel takes the speed chosen here; the machine gets back the jog
    // settings it had before the dialog (the panel's selection sets the feed).
    if (panel_ && speedIndex_ >= 0) panel_->SelectSpeed(speedIndex_);
    // Has to stay after the panel's selection. Opened at a feed of 10 and left on the second
    // speed, the dialog leaves the panel on that speed and the feed at 10.
    RestoreJogSettings();
}

void CDlgJogModalBase::accept() { done(QDialog::Accepted); }
void CDlgJogModalBase::reject() { done(QDialog::Rejected); }

// accept and reject both end here. Mask 0xF asks about all four axes; motion is stopped before
// Finish takes away the key hook and the timer that control it.
void CDlgJogModalBase::done(int result) {
    if (ctl_moving_axes(ctx_, 0xF)) ctl_stop_motion(ctx_);
    Finish();
    QDialog::done(result);
}

// ---- the resume dialog --------------------------------------------------------

namespace {
bool g_blinkPhase = false;  // shared by all resume dialogs
}

CDlgJogModal::CDlgJogModal(QWidget* parent, ControlContext* ctx, CDlgJog* panel)
    : CDlgJogModalBase(288, parent, ctx, panel) {
    setWindowTitle("Jog Axes To Resume Position");
    heading_ = new QLabel("You MUST move the axes to where the pause occured", this);
    ui::set_control_id(heading_, IDC_MODAL_HEADING);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    Layout()->addWidget(heading_, 0, 0, 1, 5);
    if (auto* ok = ui::find_control_as<QPushButton>(this, 1)) ok->setText("C&ontinue");
}

bool CDlgJogModal::BlinkPhase() const { return g_blinkPhase; }

// Rebuilds outMask_ from fresh positions. With resume at 2, a limit of 0.001 and X at 2.5, X must
// go negative and the mask is 0x100; at 1.5 it is 0x1, and at 2.0005 X counts as in place.
void CDlgJogModal::CheckPosition() {
    ControlContext* ctx = Ctx();
    ctl_update_positions(ctx);
    const double limit = kPositionTolerance * ctl_live_status(ctx).minDist;
    uint16_t mask = 0;
    {
        // Held only while the positions are read, and released before the buttons are touched.
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < ctl_live_status(ctx).axisCount && i < 4; ++i) {
            const double position = ctl_status(ctx).axes[i].position;
            if (position > resume[i] + limit)
                mask |= static_cast<uint16_t>(0x100u << i);
            else if (position < resume[i] - limit)
                mask |= static_cast<uint16_t>(1u << i);
        }
    }
    // Stored before the button lookup, so the filter and the blinking have it even if a button is
    // not found.
    outMask_ = mask;
    auto* ok = ui::find_control_as<QPushButton>(this, 1);
    auto* cancel = ui::find_control_as<QPushButton>(this, 2);
    if (!ok || !cancel) return;
    // Continue is enabled and takes default and focus only with every checked axis in place;
    // otherwise Cancel has them, so Enter cannot continue too early.
    ok->setEnabled(mask == 0);
    QPushButton* chosen = mask == 0 ? ok : cancel;
    (mask == 0 ? cancel : ok)->setDefault(false);
    chosen->setDefault(true);
    if (!chosen->hasFocus()) chosen->setFocus(Qt::OtherFocusReason);
}

// Leaves the axes as they are and changes only the kind of jog. With X at 3.5 and resume at 2, a
// negative X jog becomes one step of 1.5, while a positive one, leading further away, stays
// continuous.
uint8_t CDlgJogModal::FilterJog(uint8_t axes, int& continuous, int position) {
    if ((axes & kDiagonal) == kDiagonal) return 0;
    // Refreshes the mask, which may be several ticks old. It takes the position lock itself, so it
    // runs before the lock below.
    CheckPosition();
    const uint8_t negative = ctl_live_status(Ctx()).quadrantNeg[position];
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        if (first < 0) first = i;
        // The bit outMask_ holds when this axis has to move in the direction of the jog: the high
        // byte for negative, the low byte for positive.
        const uint16_t needed =
            (negative & (1u << i)) ? static_cast<uint16_t>(0x100u << i) : static_cast<uint16_t>(1u << i);
        if (!(outMask_ & needed)) continue;
        // A step that ends exactly at the resume position.
        continuous = 0;
        std::lock_guard lock(ctl_position_lock());
        ctl_set_jog_step(Ctx(), std::fabs(resume[first] - ctl_status(Ctx()).axes[first].position));
        break;
    }
    return axes;
}

// Checks again at the moment of the click, because an axis may have moved since the last timed
// check. If one is out of place the dialog stays open.
void CDlgJogModal::accept() {
    CheckPosition();
    if (outMask_ == 0) CDlgJogModalBase::accept();
}

void CDlgJogModal::OnInitDialog() {
    CDlgJogModalBase::OnInitDialog();
    // Gives the buttons their right state at once instead of after the first five ticks.
    CheckPosition();
}

// Acts on each fifth 100 ms tick, so an arrow is lit for 500 ms and dark for 500 ms. The base
// class posts its poll on the other ticks too.
void CDlgJogModal::OnTick() {
    if (++ticks_ < kCheckTicks) return;
    ticks_ = 0;
    CheckPosition();
    g_blinkPhase = !g_blinkPhase;
    Blink();
}

void CDlgJogModal::Blink() {
    for (const ArrowSpec& a : kArrows) {
        CJogBtn* arrow = Arrow(a.id);
        if (!arrow) continue;
        const int axis = (a.id == IDC_MODAL_X_PLUS || a.id == IDC_MODAL_X_MINUS)   ? 0
                         : (a.id == IDC_MODAL_Y_PLUS || a.id == IDC_MODAL_Y_MINUS) ? 1
                         : (a.id == IDC_MODAL_Z_PLUS || a.id == IDC_MODAL_Z_MINUS) ? 2
                                                                                   : 3;
        const bool negative = a.id == IDC_MODAL_X_MINUS || a.id == IDC_MODAL_Y_MINUS || a.id == IDC_MODAL_Z_MINUS ||
                              a.id == IDC_MODAL_A_MINUS;
        // Same bit layout as outMask_, so the arrow that blinks is the one to press: X too far
        // positive sets 0x100, which belongs to the X minus arrow.
        const uint16_t bit = negative ? static_cast<uint16_t>(0x100u << axis) : static_cast<uint16_t>(1u << axis);
        // An arrow whose axis is back gets 0 in either phase, so it does not stay lit.
        arrow->SetHighlight((outMask_ & bit) && g_blinkPhase ? 1 : 0);
    }
}

int run_resume_dialog(ControlContext* ctx, const std::array<double, 4>& resume, CDlgJog* panel, QWidget* parent,
                      const std::function<int(CDlgJogModal&)>& runModal) {
    CDlgJogModal dialog(parent, ctx, panel);
    // Must be set before the dialog runs, as OnInitDialog already compares positions with it.
    dialog.resume = resume;
    const int result = runModal ? runModal(dialog) : dialog.exec();
    return result == QDialog::Accepted ? 1 : 0;
}
