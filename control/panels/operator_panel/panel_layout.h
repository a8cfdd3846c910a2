#pragma once
// Where the operator panel's controls sit. Both panels share one
// arrangement: the run buttons and the run settings side by side on top,
// the feed and spindle override knobs below; the extended panel adds the
// group captions, the "%" signs and the scale labels.

#include <QRect>
#include <QSize>

class QWidget;

namespace operator_panel {

inline constexpr QSize kPanelSize(304, 192);
inline constexpr QSize kButtonSize(64, 28);
inline constexpr QSize kWideButtonSize(132, 28);

// The four groups: run, settings, feed override, spindle override.
inline constexpr QRect kGroups[] = {{4, 2, 146, 86}, {154, 2, 146, 86}, {4, 90, 146, 100}, {154, 90, 146, 100}};

// The size of a panel button's picture.
QSize button_size(int controlId);
// The text of a scale label (or "%"), and where it goes.
struct ScaleLabel {
    int id;
    const char* text;
    QRect place;
};
extern const ScaleLabel kScaleLabels[8];

// Creates the controls of the panel as children of `panel`, each with its
// control id; the hidden buttons are hidden.
void build_panel_controls(QWidget* panel, bool extended);

}  // namespace operator_panel
