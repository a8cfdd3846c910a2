#include "control/tooling/ui/dlg_operate_sc_atc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "control/kernel/control_context.h"
#include "control/kernel/ctl_functions.h"
#include "control/kernel/kernel_services.h"
#include "control/shell/common/message_box.h"
#include "control/tooling/atc_platter_sc.h"
#include "ui/controls/control_id.h"

namespace {

constexpr uint32_t kDoorInterlock = 0x2;
constexpr int kZ = 2;

struct Shown {
    int id;
    const char* caption;
    int input;  // -1: the position is known
};

// The check boxes and the inputs they show.
constexpr Shown kDrawbarBoxes[] = {{1361, "Closed", CAtcPlatterSC::IN_DRAWBAR_CLOSED},
                                   {1362, "Open", CAtcPlatterSC::IN_DRAWBAR_OPEN},
                                   {1363, "Button", CAtcPlatterSC::IN_DRAWBAR_BUTTON}};
constexpr Shown kPlatterBoxes[] = {{1359, "In", CAtcPlatterSC::IN_IS_IN}, {1360, "Out", CAtcPlatterSC::IN_IS_OUT}};
constexpr Shown kHolderBoxes[] = {{1606, "At Home", CAtcPlatterSC::IN_HOME},
                                  {1607, "In Position", CAtcPlatterSC::IN_IN_POSITION},
                                  {1340, "Position Known", -1}};

QPushButton* button(QWidget* parent, const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setAutoDefault(false);
    ui::set_control_id(b, id);
    return b;
}

// A check box the operator reads but cannot change.
QCheckBox* indicator(QWidget* parent, const Shown& shown) {
    auto* box = new QCheckBox(QString::fromUtf8(shown.caption), parent);
    ui::set_control_id(box, shown.id);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

template <std::size_t N>
QGroupBox* group(QWidget* parent, const char* title, const Shown (&boxes)[N], std::initializer_list<QPushButton*> buttons) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const Shown& shown : boxes) grid->addWidget(indicator(box, shown), row++, 0);
    row = 0;
    for (QPushButton* b : buttons) {
        b->setParent(box);
        grid->addWidget(b, row++, 1);
    }
    return box;
}

}  // namespace

CDlgOperateSCATC::CDlgOperateSCATC(ControlContext* ctx, CAtcPlatterSC* platter, QWidget* parent)
    : CDlgBase(kTemplateId, parent, ctx), ctx_(ctx), platter_(platter) {
    setWindowTitle("Operate ATC");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(group(this, "Draw Bar", kDrawbarBoxes,
                         {button(this, "&Clamp", 1372), button(this, "&Open", 1373)}));
    row->addWidget(group(this, "Platter", kPlatterBoxes, {button(this, "&In", 1370), button(this, "O&ut", 1371)}));
    layout->addLayout(row);
    QGroupBox* holders = group(this, "Holder", kHolderBoxes,
                               {button(this, "&Home", 1374), button(this, "&Next", 1375), button(this, "&Previous", 1376)});
    auto* grid = static_cast<QGridLayout*>(holders->layout());
    auto* caption = new QLabel("Holder at the spindle:", holders);
    holder_ = new QLabel(holders);
    ui::set_control_id(holder_, 1608);
    holder_->setMinimumWidth(40);
    QFont big = holder_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    holder_->setFont(big);
    grid->addWidget(caption, 3, 0);
    grid->addWidget(holder_, 3, 1);
    layout->addWidget(holders);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(this, "Set &Lower Z...", 1609));
    buttons->addStretch(1);
    QPushButton* done = button(this, "Done", 1);
    done->setDefault(true);
    buttons->addWidget(done);
    layout->addLayout(buttons);
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
}

void CDlgOperateSCATC::OnInitDialog() {
    CDlgBase::OnInitDialog();
    Refresh();
    timer_->start(kTickMs);
}

QCheckBox* CDlgOperateSCATC::Box(int id) const {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (ui::control_id(box) == id) return box;
    return nullptr;
}

QString CDlgOperateSCATC::HolderText() const { return holder_->text(); }

void CDlgOperateSCATC::Refresh() {
    if (!platter_) return;
    const auto show = [this](const Shown& shown) {
        if (QCheckBox* box = Box(shown.id))
            box->setChecked(shown.input < 0 ? platter_->PositionKnown() : platter_->InputOn(shown.input));
    };
    for (const Shown& s : kDrawbarBoxes) show(s);
    for (const Shown& s : kPlatterBoxes) show(s);
    for (const Shown& s : kHolderBoxes) show(s);
    const int holder = platter_->CurrentHolder() + 1;
    holder_->setText(platter_->PositionKnown() ? QString::number(holder) : QString("%1?").arg(holder));
}

bool CDlgOperateSCATC::Turning() const {
    return platter_->OutputOn(CAtcPlatterSC::OUT_FORWARD) || platter_->OutputOn(CAtcPlatterSC::OUT_REVERSE);
}

void CDlgOperateSCATC::TurnBy(int step) {
    if (Turning()) return;
    const int count = platter_->stationCount > 0 ? platter_->stationCount : 1;
    platter_->RotateTo((platter_->CurrentHolder() + step + count) % count);
}

void CDlgOperateSCATC::HomePlatter() {
    const bool doorOpen = (ctx_->interlocks.load() & kDoorInterlock) && !(ctx_->state.load() & STATE_INTERLOCK1_OVERRIDE);
    if (doorOpen) {
        shell::show_message(kernel_services().translate("You cannot home the ATC when the door is open."),
                            shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    if (!Turning()) platter_->RotateTo(0);
}

void CDlgOperateSCATC::SetLowerZ() {
    KernelServices& services = kernel_services();
    if (!ctx_->HasRunFlags(RUN_HOMED)) {
        shell::show_message(services.translate("Machine must be homed first"), shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    const int answer = shell::show_message(services.translate("Use the current Z position for the lower toolchange position?"),
                                           shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2);
    if (answer != shell::IDYES) return;
    ctl_update_positions(ctx_);
    platter_->SetLowerZ(ctx_->axes[kZ].position);
}

bool CDlgOperateSCATC::OnControlCommand(int id, unsigned notification) {
    if (!platter_) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
        case 1372: platter_->SetDrawbar(0); break;
        case 1373: platter_->SetDrawbar(1); break;
        case 1370: platter_->SetPlatterIn(true); break;
        case 1371: platter_->SetPlatterIn(false); break;
        case 1374: HomePlatter(); break;
        case 1375: TurnBy(1); break;
        case 1376: TurnBy(-1); break;
        case 1609: SetLowerZ(); break;
        default: return CDlgBase::OnControlCommand(id, notification);
    }
    Refresh();
    return true;
}
