#pragma once
// Windows cross 32-bit fields (automation VARIANTs, records, messages) as
// ids: a registry of live widgets hands them out. An id is never 0 and is
// not reused while the process runs, so a stale id names no window instead
// of another one.

#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace ui {

using WindowHandle = std::uint32_t;

// The widget's id, registering it on first use; 0 for null. The id goes
// with the widget: once it is destroyed, window_of() gives null for it.
WindowHandle window_handle(QWidget* widget);
// The live widget of an id; null for 0, an unknown id or a destroyed widget.
QWidget* window_of(WindowHandle handle);
bool is_window(WindowHandle handle);

}  // namespace ui
