#pragma once
// Control ids: the number by which a dialog's code, its language-file
// section and its messages name one of its controls.
//
// A widget carries its id as a property; a dialog finds its controls by id
// among all its descendants (group boxes and frames included).

#include <QWidget>

namespace ui {

inline constexpr int kNoControlId = -1;

void set_control_id(QWidget* widget, int id);
// The widget's id, or kNoControlId.
int control_id(const QObject* object);

// The widget, given its id: for building a dialog's controls in place.
template <class W>
W* with_control_id(W* widget, int id) {
    set_control_id(widget, id);
    return widget;
}

// The first descendant of `parent` with that id, or nullptr.
QWidget* find_control(const QWidget* parent, int id);

template <class T>
T* find_control_as(const QWidget* parent, int id) {
    return qobject_cast<T*>(find_control(parent, id));
}

}  // namespace ui
