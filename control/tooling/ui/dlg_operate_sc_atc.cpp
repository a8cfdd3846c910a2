/*
 * Shows the state of a platter changer and turns button clicks into platter commands. Tables tie
 * each check box to the input it displays; the constructor builds the boxes from them and Refresh
 * walks the same tables on each tick. Clicks arrive in OnControlCommand, which calls the platter
 * or one of the helpers with extra checks and then refreshes at once. The dialog keeps no copy of
 * the changer's state but asks the platter each time.
 */
#include "control/tooling/ui/dlg_operate_sc_atc.h"

#include <QCheckBox>
#include <QLabel>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_platter_sc.h"
#include "ui/controls/control_id.h"

namespace {

constexpr uint32_t kDoorInterlock = 0x2;
constexpr int kZ = 2;

// Ties a check box to its source. The ids must be unique within the dialog, because Refresh finds
// the box by id alone.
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

}  // namespace

CDlgOperateSCATC::CDlgOperateSCATC(ControlContext* ctx, CAtcPlatterSC* platter, QWidget* parent)
    : CDlgOperatePlatter(ctx, parent), platter_(platter) {
    // Makes the indicator from the same table entry that Refresh reads later, so the caption, id
    // and input can't drift apart.
    const auto boxes = [this](const auto& shown, std::size_t at) { return Indicator(shown[at].caption, shown[at].id); };
    AddRow({Group("Draw Bar", {boxes(kDrawbarBoxes, 0), boxes(kDrawbarBoxes, 1), boxes(kDrawbarBoxes, 2)},
                  {Button("&Clamp", 1372), Button("&Open", 1373)}),
            Group("Platter", {boxes(kPlatterBoxes, 0), boxes(kPlatterBoxes, 1)},
                  {Button("&In", 1370), Button("O&ut", 1371)})});
    AddGroup(Group("Holder", {boxes(kHolderBoxes, 0), boxes(kHolderBoxes, 1), boxes(kHolderBoxes, 2)},
                   {Button("&Home", 1374), Button("&Next", 1375), Button("&Previous", 1376)},
                   "Holder at the spindle:", Value(1608)));
    AddBottomRow({Button("Set &Lower Z...", 1609)});
}

void CDlgOperateSCATC::Refresh() {
    if (!platter_) return;
    const auto show = [this](const Shown& shown) {
        if (QCheckBox* box = Box(shown.id))
            box->setChecked(shown.input < 0 ? platter_->PositionKnown() : platter_->InputOn(shown.input));
    };
    for (const Shown& s : kDrawbarBoxes) show(s);
    for (const Shown& s : kPlatterBoxes) show(s);
    for (const Shown& s : kHolderBoxes) show(s);
    // Holders count from 0 in the platter and from 1 on the screen. Index 4 is shown as "5", or as
    // "5?" while the position isn't known.
    const int holder = platter_->CurrentHolder() + 1;
    if (auto* label = ui::find_control_as<QLabel>(this, 1608))
        label->setText(platter_->PositionKnown() ? QString::number(holder) : QString("%1?").arg(holder));
}

// Either direction output being on counts as turning. TurnBy and HomePlatter use this to drop a
// request while the platter moves.
bool CDlgOperateSCATC::Turning() const {
    return platter_->OutputOn(CAtcPlatterSC::OUT_FORWARD) || platter_->OutputOn(CAtcPlatterSC::OUT_REVERSE);
}

void CDlgOperateSCATC::TurnBy(int step) {
    if (Turning()) return;
    // A station count of zero or less is taken as 1, which keeps the modulo below from dividing by
    // zero.
    const int count = platter_->stationCount > 0 ? platter_->stationCount : 1;
    // Adding count keeps the sum from going negative when stepping back from holder 0: with 8
    // holders, (0 - 1 + 8) % 8 gives 7. Stepping on from 7 gives 16 % 8, which is 0.
    platter_->RotateTo((platter_->CurrentHolder() + step + count) % count);
}

void CDlgOperateSCATC::HomePlatter() {
    const ControlLiveStatus live = ctl_live_status(ctx_);
    // The door blocks homing only while its interlock bit is set and the override state is off.
    // This is tested before Turning, so the operator gets the message even if the platter is
    // already moving.
    const bool doorOpen = (live.interlocks & kDoorInterlock) && !(live.state & STATE_INTERLOCK1_OVERRIDE);
    if (doorOpen) {
        shell::show_message(kernel_services().translate("You cannot home the ATC when the door is open."),
                            shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    // Home is simply holder 0 for this platter, reached by the same call that TurnBy uses.
    if (!Turning()) platter_->RotateTo(0);
}

void CDlgOperateSCATC::SetLowerZ() {
    KernelServices& services = kernel_services();
    // The Z position is stored only for a homed machine; otherwise the operator is told and
    // nothing changes.
    if (!ctl_live_status(ctx_).HasRunFlags(RUN_HOMED)) {
        shell::show_message(services.translate("Machine must be homed first"), shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    const int answer =
        shell::show_message(services.translate("Use the current Z position for the lower toolchange position?"),
                            shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2);
    // The second button, No, is the default, so pressing Enter by reflex keeps the old height.
    if (answer != shell::IDYES) return;
    // Positions are updated before the read, so the height comes from fresh values and not from an
    // earlier update.
    ctl_update_positions(ctx_);
    platter_->SetLowerZ(ctl_status(ctx_).axes[kZ].position);
}

bool CDlgOperateSCATC::OnControlCommand(int id, unsigned notification) {
    // TurnBy, HomePlatter, SetLowerZ and Turning use platter_ without a check of their own; this
    // test keeps them from running without a platter.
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
