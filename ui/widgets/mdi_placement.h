#pragma once
// Program windows stay where the operator can reach them: a new, reopened
// or restored window, and every window when the client area shrinks, is
// moved (and, when larger, shrunk) into the visible part of the client
// area, so no title bar ends up under a docked bar or beyond the frame's
// edge.

class QWidget;

namespace ui {

// `window` is a sub-window of a QMdiArea; other windows are left alone.
void keep_inside_client(QWidget* window);

}  // namespace ui
