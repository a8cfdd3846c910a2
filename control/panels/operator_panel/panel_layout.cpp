/*
 * Creates the operator panel's child controls from constant tables and gives each its control id,
 * by which it can be found later. build_panel_controls fixes the panel's size, then places the
 * buttons, the two knob groups and, on the extended panel only, the captions and scale labels. The
 * coordinates are relative to the panel and have to agree with the kGroups rectangles.
 */
#include "control/panels/operator_panel/panel_layout.h"

#include <QLabel>

#include "control/panels/buttons/od_check_box.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/knobs/rotary_wnd.h"
#include "control/panels/operator_panel/operator_panel_ids.h"
#include "ui/controls/control_id.h"

namespace operator_panel {

namespace {

// The distance between the left edges of the two override groups in kGroups: 154 - 4 = 150.
constexpr int kSpindleShift = 150;  // the spindle group is the feed group moved right

struct ButtonPlace {
    int id;
    QPoint at;
    bool hidden;
};
constexpr ButtonPlace kButtonPlaces[] = {
    {IDC_CYCLE_START, {12, 20}, false}, {IDC_FEED_HOLD, {80, 20}, false}, {IDC_ESTOP, {12, 54}, false},
    {IDC_PAUSE, {80, 54}, true},        {IDC_OPT_SKIP, {162, 20}, false}, {IDC_OPT_STOP, {230, 20}, false},
    {IDC_SING_STEP, {162, 54}, false},  {IDC_DRY_RUN, {230, 54}, true},
};

struct KnobPlace {
    int knob, edit, up, down;
};
constexpr KnobPlace kKnobs[] = {{IDC_FRO, IDC_FRO_EDIT, IDC_FRO_UP, IDC_FRO_DOWN},
                                {IDC_SSO, IDC_SSO_EDIT, IDC_SSO_UP, IDC_SSO_DOWN}};

// Entry i here, in kCaptionTexts and in kGroups describes the same group, so the three lists must
// keep one order and one length.
constexpr int kCaptions[] = {IDC_CAPTION_RUN, IDC_CAPTION_SETTINGS, IDC_CAPTION_FEED, IDC_CAPTION_SPINDLE};
constexpr const char* kCaptionTexts[] = {"Run Program", "Run Settings", "Feed Override", "Spindle Override"};

template <class T>
T* add(QWidget* panel, int id) {
    auto* control = new T(panel);
    ui::set_control_id(control, id);
    return control;
}

// The shift moves x only: the spindle knob sits at 16 + 150 = 166, on the same row as the feed
// knob.
void add_knob(QWidget* panel, const KnobPlace& k, int shift) {
    add<RotaryKnob>(panel, k.knob)->setGeometry(16 + shift, 118, 48, 48);
    add<CRotaryEdit>(panel, k.edit)->setGeometry(80 + shift, 118, 40, 20);
    auto* up = add<CRotaryBtn>(panel, k.up);
    up->setText("5");
    up->setGeometry(80 + shift, 146, 30, 22);
    auto* down = add<CRotaryBtn>(panel, k.down);
    down->setText("-5");
    down->setGeometry(114 + shift, 146, 30, 22);
}

}  // namespace

// "0" at the low end of the spindle knob would claim a range the knob does
// not have: its low end is 50.
const ScaleLabel kScaleLabels[8] = {
    {IDC_FEED_PERCENT, "%", {122, 120, 16, 16}}, {IDC_SPINDLE_PERCENT, "%", {272, 120, 16, 16}},
    {IDC_FEED_MIDDLE, "100", {28, 105, 24, 12}}, {IDC_SPINDLE_MIDDLE, "100", {178, 105, 24, 12}},
    {IDC_FEED_LOW, "0", {6, 168, 24, 12}},       {IDC_FEED_HIGH, "200", {50, 168, 24, 12}},
    {IDC_SPINDLE_LOW, "50", {156, 168, 24, 12}}, {IDC_SPINDLE_HIGH, "150", {200, 168, 24, 12}},
};

// The stop button spans both columns of its group: 12 + 132 = 144, the right edge of Feed Hold at
// 80 + 64.
QSize button_size(int controlId) { return controlId == IDC_ESTOP ? kWideButtonSize : kButtonSize; }

void build_panel_controls(QWidget* panel, bool extended) {
    panel->setFixedSize(kPanelSize);
    for (const ButtonPlace& b : kButtonPlaces) {
        if (b.id == IDC_PAUSE && !extended) continue;
        auto* button = add<CODCheckBox>(panel, b.id);
        button->setGeometry(QRect(b.at, button_size(b.id)));
        // Pause starts at x 80 on the stop button's row, inside its span of 12 to 144. It is
        // created later and so stacked above it, and would cover half of it if shown.
        if (b.hidden) button->hide();
    }
    add_knob(panel, kKnobs[0], 0);
    add_knob(panel, kKnobs[1], kSpindleShift);
    if (!extended) return;
    for (size_t i = 0; i < std::size(kCaptions); ++i) {
        auto* caption = add<QLabel>(panel, kCaptions[i]);
        caption->setText(kCaptionTexts[i]);
        caption->setGeometry(kGroups[i].x() + 6, kGroups[i].y() + 1, kGroups[i].width() - 12, 16);
    }
    for (const ScaleLabel& s : kScaleLabels) {
        auto* label = add<QLabel>(panel, s.id);
        label->setText(s.text);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(s.place);
    }
}

}  // namespace operator_panel
