#include "ui/windows/window_registry.h"

#include <QCoreApplication>
#include <QHash>

namespace ui {
namespace {

constexpr const char* kHandleProperty = "ui.windowHandle";

constexpr const char* kRegistryName = "ui.windowRegistry";

// One registry per process, kept on the application object: a library
// loaded at run time carries its own copy of this layer, and ids must mean
// the same window on both sides.
struct WidgetRegistry : QObject {
    QHash<WindowHandle, QPointer<QWidget>> widgets;
    WindowHandle next = 1;
};

WidgetRegistry& widget_registry() {
    static QPointer<QObject> cached;
    if (cached) return *static_cast<WidgetRegistry*>(cached.data());
    QCoreApplication* app = QCoreApplication::instance();
    QObject* found = app ? app->findChild<QObject*>(kRegistryName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!found) {
        found = new WidgetRegistry;
        found->setObjectName(kRegistryName);
        found->setParent(app);
    }
    cached = found;
    return *static_cast<WidgetRegistry*>(found);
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
