/*
 * Stores a control's number as a dynamic property on the widget and finds the widget again by
 * searching all descendants for that number.
 */
#include "ui/controls/control_id.h"

#include <QVariant>

namespace ui {
namespace {
constexpr const char* kIdProperty = "controlId";
}

void set_control_id(QWidget* widget, int id) {
    if (widget != nullptr) widget->setProperty(kIdProperty, id);
}

int control_id(const QObject* object) {
    if (object == nullptr) return kNoControlId;
    bool ok = false;
    const int id = object->property(kIdProperty).toInt(&ok);
    // A missing property converts with ok false, which keeps it distinct from a real id of 0.
    return ok ? id : kNoControlId;
}

QWidget* find_control(const QWidget* parent, int id) {
    if (parent == nullptr) return nullptr;
    const auto children = parent->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (control_id(child) == id) return child;
    }
    return nullptr;
}

}  // namespace ui
