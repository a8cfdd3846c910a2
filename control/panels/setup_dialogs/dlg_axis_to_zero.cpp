/*
 * Lets the operator make the place where the tool touches the stock define the zero of one axis.
 * axis_to_zero_command collects the current positions, runs the dialog, replaces the chosen axis's
 * value with ZeroValue and passes the whole set to apply_position. Inside the dialog, clicks
 * arrive in OnControlCommand, and UpdateControls reads the controls into the members before it
 * shows, hides and enables anything. The touch and offset choices are loaded in the constructor
 * and written back only when the dialog is accepted.
 */
#include "control/panels/setup_dialogs/dlg_axis_to_zero.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

constexpr int kAxisGroup = 1741, kTouchGroup = 1401, kZLabel = 1416, kZUnit = 1417, kZeroExplanation = 1743;
constexpr int kRadiusUnit = 1410, kOtherUnit = 1411;
constexpr int kPictureSize = 48;

// Touch pictures: the stock seen from above, the tool a circle on the centre
// line, the near side or the far side of it.
QPixmap touch_picture(bool alongY, int touch, bool pressed) {
    QPixmap map(kPictureSize, kPictureSize);
    map.fill(pressed ? QColor(200, 220, 255) : Qt::white);
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(170, 170, 170));
    const int s = kPictureSize;
    const QRect stock = alongY ? QRect(8, s / 2, s - 16, s / 2 - 4) : QRect(s / 2, 8, s / 2 - 4, s - 16);
    p.drawRect(stock);
    const int r = 7;
    QPoint centre = alongY ? QPoint(s / 2, s / 2) : QPoint(s / 2, s / 2);
    if (touch == 2) centre = alongY ? QPoint(s / 2, s / 2 - r) : QPoint(s / 2 - r, s / 2);
    if (touch == 3) centre = alongY ? QPoint(s / 2, s / 2 + r) : QPoint(s / 2 + r, s / 2);
    // The tool is painted after the stock, because for touches 1 and 3 it lies over it.
    p.setBrush(QColor(90, 140, 220));
    p.drawEllipse(centre, r, r);
    return map;
}

// The Z picture: the tool from the side, its tip on the stock's top.
QPixmap z_picture() {
    QPixmap map(kPictureSize, kPictureSize);
    map.fill(Qt::white);
    QPainter p(&map);
    p.setPen(Qt::black);
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(6, 30, kPictureSize - 12, 14);
    p.setBrush(QColor(90, 140, 220));
    // Starts at 6 and is 24 high, so the tip ends at 30, exactly where the stock begins.
    p.drawRect(kPictureSize / 2 - 5, 6, 10, 24);
    return map;
}

}  // namespace

// Numbers 327 to 329 are the X touches and 330 to 332 the Y touches, 333 to 338 repeat both in the
// pressed look, and 339 is the Z picture. For example, 337 is pressed, along Y, and (337 - 333) %
// 3 + 1 = touch 2. Other numbers give a null pixmap.
QPixmap CDlgSetAxisToZero::Picture(int bitmap) {
    if (bitmap == 339) return z_picture();
    if (bitmap >= 327 && bitmap <= 332) return touch_picture(bitmap >= 330, (bitmap - 327) % 3 + 1, false);
    if (bitmap >= 333 && bitmap <= 338) return touch_picture(bitmap >= 336, (bitmap - 333) % 3 + 1, true);
    return {};
}

CDlgSetAxisToZero::CDlgSetAxisToZero(QWidget* parent, ControlContext* context)
    : CDlgBase(kTemplateId, parent, context) {
    setWindowTitle("Set Axis To Zero");
    choices = read_axis_to_zero_choices();
    auto* axisGroup = new QGroupBox("Set the Axis to define the Zero Position:", this);
    ui::set_control_id(axisGroup, kAxisGroup);
    auto* axisRow = new QHBoxLayout(axisGroup);
    for (auto [id, text] : {std::pair{kAxisX, "&X"}, std::pair{kAxisY, "&Y"}, std::pair{kAxisZ, "&Z"}})
        axisRow->addWidget(setup_ui::radio(axisGroup, text, id));

    auto* touchGroup = new QGroupBox("Configuring Offset Value:", this);
    ui::set_control_id(touchGroup, kTouchGroup);
    auto* grid = new QGridLayout(touchGroup);
    for (int i = 0; i < 3; ++i) {
        touch_[i] = new QToolButton(touchGroup);
        // The three ids must stay consecutive, because OnControlCommand turns an id back into a
        // touch by subtracting kTouch1.
        ui::set_control_id(touch_[i], kTouch1 + i);
        touch_[i]->setIconSize(QSize(kPictureSize, kPictureSize));
        touch_[i]->setCheckable(true);
        grid->addWidget(touch_[i], 0, i);
    }
    auto* zPicture = new QLabel(touchGroup);
    ui::set_control_id(zPicture, kZPicture);
    zPicture->setPixmap(Picture(339));
    grid->addWidget(zPicture, 0, 3);
    grid->addWidget(setup_ui::radio(touchGroup, "Use Tool Radius:", kUseRadius), 1, 0);
    grid->addWidget(setup_ui::edit(touchGroup, kRadiusField), 1, 1);
    grid->addWidget(setup_ui::label(touchGroup, ".0u", kRadiusUnit), 1, 2);
    grid->addWidget(setup_ui::radio(touchGroup, "Other Value:", kOtherValue), 2, 0);
    grid->addWidget(setup_ui::edit(touchGroup, kOtherX), 2, 1);
    // Shares its grid cell with the X field above, and UpdateControls shows at most one of the
    // two, depending on the axis.
    grid->addWidget(setup_ui::edit(touchGroup, kOtherY), 2, 1);
    grid->addWidget(setup_ui::label(touchGroup, ".0u", kOtherUnit), 2, 2);
    grid->addWidget(setup_ui::label(touchGroup, "Offset:", kZLabel), 3, 0);
    grid->addWidget(setup_ui::edit(touchGroup, kOffsetZ), 3, 1);
    grid->addWidget(setup_ui::label(touchGroup, ".0u", kZUnit), 3, 2);
    // The radius is derived from the current tool's diameter, so it is displayed but not typed.
    if (auto* r = ui::find_control_as<QLineEdit>(this, kRadiusField)) r->setReadOnly(true);

    auto* explanation =
        setup_ui::label(this,
                        "Before defining the zero position of the selected axis, ensure that the tool "
                        "is touching the stock. This stock side should be parallel to the selected axis.",
                        kZeroExplanation);
    explanation->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(axisGroup);
    layout->addWidget(touchGroup);
    layout->addWidget(explanation);
    layout->addLayout(buttons);
}

// Returns a reference so that a click can store the new touch through it. For Z it would give the
// X choice, so callers rule out axis 2 first.
int& CDlgSetAxisToZero::TouchOfAxis() { return axis == 1 ? choices.posY : choices.posX; }

void CDlgSetAxisToZero::OnInitDialog() {
    for (int id : {kRadiusField, kOtherX, kOtherY, kOffsetZ}) AddField(id, SF_LENGTH, 0);
    const int labels[] = {kRadiusUnit, kOtherUnit, kZUnit};
    SetAxisLabels(labels, false);
    axis = 0;
    offsetChoice = 0;
    CDlgBase::OnInitDialog();
    // Comes last because it begins by reading the controls back into the members, which must not
    // happen before they have been set up.
    UpdateControls();
}

// Runs in both directions. When saving, only a checked button changes axis or offsetChoice, so a
// group with nothing checked keeps its old value. The touch choices are not exchanged here, as
// OnControlCommand sets them directly.
void CDlgSetAxisToZero::DoDataExchange(DataExchange& dx) {
    const int axisIds[3] = {kAxisX, kAxisY, kAxisZ};
    const int offsetIds[2] = {kUseRadius, kOtherValue};
    for (int i = 0; i < 3; ++i)
        if (auto* b = ui::find_control_as<QRadioButton>(this, axisIds[i])) {
            if (dx.saving && b->isChecked()) axis = i;
            if (!dx.saving) b->setChecked(axis == i);
        }
    for (int i = 0; i < 2; ++i)
        if (auto* b = ui::find_control_as<QRadioButton>(this, offsetIds[i])) {
            if (dx.saving && b->isChecked()) offsetChoice = i;
            if (!dx.saving) b->setChecked(offsetChoice == i);
        }
    DDX_Field(dx, kRadiusField, radius);
    DDX_Field(dx, kOtherX, choices.offsetX);
    DDX_Field(dx, kOtherY, choices.offsetY);
    DDX_Field(dx, kOffsetZ, choices.offsetZ);
}

void CDlgSetAxisToZero::UpdateControls() {
    // Everything below depends on axis and offsetChoice, so the state of the radio buttons is
    // fetched first.
    UpdateData(true);
    const bool z = axis == 2;
    // With touch 1 the tool is centred on the edge and no offset value is needed, so the radius
    // and other-value controls are greyed. They are hidden altogether only for Z.
    const bool side = !z && TouchOfAxis() != 1;
    for (int id : {kTouch1, kTouch2, kTouch3, kUseRadius, kOtherValue, kRadiusField, kRadiusUnit, kOtherUnit})
        setup_ui::show_control(this, id, !z);
    for (int id : {kZPicture, kOffsetZ, kZLabel, kZUnit}) setup_ui::show_control(this, id, z);
    setup_ui::show_control(this, kOtherX, axis == 0);
    setup_ui::show_control(this, kOtherY, axis == 1);
    for (int id : {kUseRadius, kOtherValue, kRadiusField, kRadiusUnit, kOtherUnit})
        setup_ui::enable_control(this, id, side);
    setup_ui::enable_control(this, kOtherX, axis == 0 && side);
    setup_ui::enable_control(this, kOtherY, axis == 1 && side);
    // The touch buttons are hidden for Z, and TouchOfAxis has no answer for that axis.
    if (z) return;
    const int base = axis == 1 ? 330 : 327, pressedBase = axis == 1 ? 336 : 333;
    for (int i = 0; i < 3; ++i) {
        // Only the chosen touch gets a pressed picture. For Y with posY 2 the three buttons show
        // 330, 337 and 332.
        const bool pressed = TouchOfAxis() == i + 1;
        // A click toggles a checkable button by itself, so the state is set again from the choice.
        // Clicking the chosen button a second time therefore leaves it down.
        touch_[i]->setChecked(pressed);
        touch_[i]->setIcon(Picture((pressed ? pressedBase : base) + i));
    }
}

bool CDlgSetAxisToZero::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return CDlgBase::OnControlCommand(id, notification);
    if (id == kAxisX || id == kAxisY || id == kAxisZ || id == kUseRadius || id == kOtherValue) {
        UpdateControls();
        return true;
    }
    if (id >= kTouch1 && id <= kTouch3) {
        // Fetches the axis before the touch is stored, so that it goes to the axis selected on
        // screen. The second read in UpdateControls cannot undo it, since touches are not part of
        // the exchange.
        UpdateData(true);
        if (axis != 2) TouchOfAxis() = id - kTouch1 + 1;
        UpdateControls();
        return true;
    }
    return CDlgBase::OnControlCommand(id, notification);
}

// For Z the entered offset is negated: 0.5 gives -0.5. For X and Y both the tool radius and the
// other value are half widths and are doubled, so a radius of 0.25 goes into axis_zero_value as a
// diameter of 0.5, together with the touch.
double CDlgSetAxisToZero::ZeroValue() const {
    if (axis == 2) return -choices.offsetZ;
    const double other = axis == 1 ? choices.offsetY : choices.offsetX;
    const double diameter = offsetChoice == 0 ? 2 * radius : 2 * other;
    return axis_zero_value(axis == 1 ? choices.posY : choices.posX, diameter);
}

void CDlgSetAxisToZero::accept() {
    // If a field cannot be taken over, the dialog stays open and the stored choices are left as
    // they were.
    if (!UpdateData(true)) return;
    write_axis_to_zero_choices(choices);
    QDialog::accept();
}

std::vector<int> CDlgSetAxisToZero::TranslatedControls() const {
    return {kAxisX,      kAxisY,  kAxisZ,           kAxisGroup,   kTouchGroup,     kUseRadius,
            kOtherValue, kZLabel, kZeroExplanation, IDOK_CONTROL, IDCANCEL_CONTROL};
}

// Returns 1 only when the new position was applied. A null context, a declined confirmation, a
// cancelled dialog and a failed apply all give 0.
int axis_to_zero_command(QWidget* parent, ControlContext* ctx) {
    if (ctx == nullptr || !confirm_atc_unconfigured(ctx)) return 0;
    // Refreshes the positions before they are read below.
    ctl_update_positions(ctx);
    double values[4] = {};
    // Every axis starts with its position less its shift, for example 5 - 2 = 3, so the axes that
    // were not chosen are handed back with their present values. The limit of 4 matches the array,
    // and axes the machine lacks stay 0.
    for (int i = 0; i < std::min<int>(ctl_live_status(ctx).axisCount, 4); ++i)
        values[i] = ctl_status(ctx).axes[i].position - ctl_status(ctx).positionShift[i];
    CDlgSetAxisToZero dialog(parent, ctx);
    // Set before exec so that the dialog has the radius when it fills its fields.
    dialog.radius = ctl_tool_diameter(ctx, ctl_live_status(ctx).currentTool) / 2;
    if (dialog.exec() != QDialog::Accepted || dialog.axis < 0 || dialog.axis > 2) return 0;
    values[dialog.axis] = dialog.ZeroValue();
    return apply_position(ctx, values) ? 1 : 0;
}
