#pragma once
// A dialog that centres itself over its owner, as the operator expects, but
// never past the edge of the screen: an owner at the edge (a floating panel
// docked against it) would otherwise leave part of the dialog, its buttons
// included, where nobody can reach it.

class QRect;
class QWidget;

namespace ui {

// `window` moved to the centre of `owner` and then, where it crosses an edge
// of `screen`, back inside it (its left and top edges win when it is larger).
QRect centred_within(const QRect& window, const QRect& owner, const QRect& screen);

// Moves the top-level `window` to the centre of `owner`'s top-level window
// (global coordinates), inside the available area of the owner's screen.
void centre_over_owner(QWidget* window, const QWidget* owner);

// The window a dialog opened from `widget` should stand over: `widget`
// itself once it shows, else its nearest shown ancestor, else none (the
// screen). A dialog asked for before its own window shows (a chooser run
// while a dialog starts) would otherwise be centred over a hidden window at
// the screen's corner.
QWidget* shown_owner(QWidget* widget);

}  // namespace ui
