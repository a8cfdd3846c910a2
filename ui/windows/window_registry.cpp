#include "ui/windows/window_registry.h"

#include <QHash>

namespace ui {
namespace {

constexpr const char* kHandleProperty = "ui.windowHandle";

struct WidgetRegistry {
    QHash<WindowHandle, QPointer<QWidget>> widgets;
    WindowHandle next = 1;
};

WidgetRegistry& widget_registry() {
    static WidgetRegistry r;
    return r;
}

}  // namespace

WindowHandle window_handle(QWidget* widget) {
    if (!widget) return 0;
    const QVariant known = widget->property(kHandleProperty);
    if (known.isValid()) return known.value<WindowHandle>();
    WidgetRegistry& r = widget_registry();
    const WindowHandle handle = r.next++;
    r.widgets.insert(handle, widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue(handle));
    QObject::connect(widget, &QObject::destroyed, [handle] { widget_registry().widgets.remove(handle); });
    return handle;
}

QWidget* window_of(WindowHandle handle) {
    if (handle == 0) return nullptr;
    const auto it = widget_registry().widgets.constFind(handle);
    return it == widget_registry().widgets.constEnd() ? nullptr : it->data();
}

bool is_window(WindowHandle handle) { return window_of(handle) != nullptr; }

}  // namespace ui
