#pragma once
// A new control of kind T (a push button, a radio button, a label ...) with
// its text, in `parent`, carrying its control id.

#include <QString>
#include <QWidget>

#include "ui/controls/control_id.h"

namespace ui {

template <class T>
T* make_control(QWidget* parent, const QString& text, int id) {
    auto* control = new T(text, parent);
    set_control_id(control, id);
    return control;
}

}  // namespace ui
