/*
 * Operates a platter either through a stepper card or, when there is no card, as a simulation
 * shown in the 3D machine view. Card() decides between the two each time it is asked. Direct calls
 * to the card's interface go through OnCard, which turns a thrown failure into a message and a
 * false result. The axis is enabled when the dialog opens and disabled again by the destructor,
 * and Refresh reads the home switch and the encoder in between.
 */
#include "control/tooling/ui/dlg_operate_xm_atc.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "PravoAPI/server/pravo_interface.h"
#include "control/kernel/machine/changer_view.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/pravo_call.h"
#include "platform/log/logger.h"
#include "ui/controls/control_id.h"

namespace {

// Without a card, Home and Go to Zero complete at once by switching this input on.
constexpr int kHomeSwitch = 130;
// The simulated platter is the 3D machine's: its twelve holders.
constexpr int kSimulatedHolders = 12;

// The 3D machine (when its window is open) turns its platter there.
void show_3d_platter(int position) {
    if (ChangerView* view = changer_view()) view->ShowCarousel(position);
}

}  // namespace

CDlgOperateXMATC::CDlgOperateXMATC(ControlContext* ctx, CAtcPlatterPV* platter, QWidget* parent)
    : CDlgOperatePlatter(ctx, parent), platter_(platter) {
    AddRow({Group("Draw Bar", {}, {Button("&Clamp", 1372), Button("&Open", 1373)}),
            Group("Platter", {}, {Button("&Retract", 1370), Button("&Extend", 1371)})});
    // The platter turns the short way; "Previous" and "Next" name the holder
    // order, not a direction.
    AddGroup(
        Group("Holder", {Indicator("At Home", 1340)},
              {Button("&Home", 1368), Button("Go to &Zero", 1374), Button("&Previous", 1375), Button("&Next", 1376)},
              "Encoder position:", Value(1600)));
    // Help has no case in OnControlCommand here, so its click passes on to the base class; the
    // topic is set just below.
    AddBottomRow({Button("&Help", 1280)});
    SetHelpTopic(kHelpTopic);
}

CDlgOperateXMATC::~CDlgOperateXMATC() {
    // The axis is disabled only if this dialog managed to enable it.
    if (!axisEnabled_) return;
    try {
        platter_->SetATCEnabled(false);
    } catch (const PravoCallFailed& failure) {
        // The failure is logged and goes no further, because an exception that leaves a destructor
        // ends the program.
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
    }
}

StepperChangerLink* CDlgOperateXMATC::Card() const { return platter_ ? platter_->Link() : nullptr; }

template <class F>
bool CDlgOperateXMATC::OnCard(F calls) {
    try {
        // The interface is fetched inside the try block, so a PravoCallFailed thrown while getting
        // it is handled like one from the calls themselves.
        calls(pravo_api(Card()));
        return true;
    } catch (const PravoCallFailed& failure) {
        shell::show_message(failure.what(), shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
}

void CDlgOperateXMATC::OnInitDialog() {
    // The result is kept for the destructor. Enabling comes before the base class call, which
    // makes the first Refresh and starts the ticks.
    if (Card()) axisEnabled_ = OnCard([this](IPravo&) { platter_->SetATCEnabled(true); });
    CDlgOperatePlatter::OnInitDialog();
}

void CDlgOperateXMATC::Refresh() {
    if (!platter_) return;
    // The home switch is shown with or without a card; the lines after this one need the card.
    if (QCheckBox* box = Box(1340)) box->setChecked(platter_->IsInput130On());
    if (!Card() || !readPosition_) return;
    double revolutions = 0;
    // After a failed read the operator saw one message, not one a tick.
    readPosition_ = OnCard([&](IPravo& api) { pravo_call(api.getATCPosition(&revolutions), "getATCPosition"); });
    // Once a read has failed, readPosition_ stays false for the life of the dialog. The label
    // keeps its last value while the home switch goes on being updated.
    if (!readPosition_) return;
    if (auto* label = ui::find_control_as<QLabel>(this, 1600))
        label->setText(QString::number(static_cast<int>(revolutions * platter_->encoderSpu)));
}

void CDlgOperateXMATC::MoveToZero() {
    if (!Card()) {
        ctl_set_input_on(ctx_, kHomeSwitch);
    } else {
        OnCard([this](IPravo& api) {
            pravo_call(api.bufferATCAbsolute(Card()->NextCommandNumber(), 0.0), "bufferATCAbsolute");
        });
    }
    show_3d_platter(0);
}

void CDlgOperateXMATC::Home() {
    if (!Card()) {
        ctl_set_input_on(ctx_, kHomeSwitch);
    } else {
        OnCard([this](IPravo& api) {
            // Home clears the homed state before it queues the homing move, whereas MoveToZero
            // queues a plain move to position 0.0 and leaves that state alone.
            pravo_call(api.resetATCHomed(), "resetATCHomed");
            pravo_call(api.bufferATCHome(Card()->NextCommandNumber()), "bufferATCHome");
        });
    }
    show_3d_platter(0);
}

// The simulated platter is where the 3D machine shows it (holder 0 while
// its window is closed or shows none).
void CDlgOperateXMATC::StepSimulatedBy(int holders) {
    ChangerView* view = changer_view();
    const int shown = view ? view->CarouselPosition() : -1;
    const int from = shown < 0 ? 0 : shown;
    // C++ keeps the sign of the left operand in %, so the count is added and the remainder taken
    // again. Back from holder 0: -1 % 12 is -1, plus 12 is 11, and 11 % 12 is 11.
    show_3d_platter(((from + holders) % kSimulatedHolders + kSimulatedHolders) % kSimulatedHolders);
}

// From the holder nearest the platter's position, wrapping round the holders
// the changer has.
void CDlgOperateXMATC::StepBy(int holders) {
    const int count = platter_->stationCount > 0 ? platter_->stationCount : 1;
    // It stays -1 if the position can't be read, and then the 3D view isn't moved.
    long holder = -1;
    OnCard([&](IPravo& api) {
        double revolutions = 0;
        pravo_call(api.getATCPosition(&revolutions), "getATCPosition");
        // One revolution holds count stations, so a position times count gives the nearest
        // station. With 8 stations, 0.26 revolutions is 2.08 and rounds to 2; Next makes it 3,
        // sent as 3 / 8 = 0.375 revolutions. The double remainder also brings negative positions
        // and those beyond one turn back into 0 to count - 1.
        const long nearest = std::lround(revolutions * count);
        holder = ((nearest + holders) % count + count) % count;
        pravo_call(api.bufferATCAbsolute(Card()->NextCommandNumber(), static_cast<double>(holder) / count),
                   "bufferATCAbsolute");
    });
    if (holder >= 0) show_3d_platter(static_cast<int>(holder));
}

bool CDlgOperateXMATC::OnControlCommand(int id, unsigned notification) {
    if (!platter_) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case 1372: platter_->SetDrawbar(0); break;
    case 1373: platter_->SetDrawbar(1); break;
    case 1370: platter_->SetPlatterExtended(false); break;
    case 1371: platter_->SetPlatterExtended(true); break;
    case 1374: MoveToZero(); break;
    case 1368: Home(); break;
    // The card is looked up at each click, and StepBy relies on this choice because it uses the
    // card without testing for it.
    case 1375: Card() ? StepBy(-1) : StepSimulatedBy(-1); break;
    case 1376: Card() ? StepBy(1) : StepSimulatedBy(1); break;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
    Refresh();
    return true;
}
