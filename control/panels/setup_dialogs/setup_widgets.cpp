/*
 * Builds the controls of the set-up dialogs and tags them with numeric ids, by which the show and
 * enable helpers find them again. The makers share one template that tags a widget and hands it
 * back in its own type. A widget made with a parent belongs to that parent under Qt's rules, so
 * callers do not delete it.
 */
#include "control/panels/setup_dialogs/setup_widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/controls/control_id.h"

namespace setup_ui {

namespace {
template <class T>
T* with_id(T* widget, int id) {
    // Id 0 means the control needs no id and stays untagged.
    if (id != 0) ui::set_control_id(widget, id);
    return widget;
}
}  // namespace

QPushButton* button(QWidget* parent, const char* text, int id) {
    auto* b = with_id(new QPushButton(QString::fromUtf8(text), parent), id);
    // Qt would otherwise let a focused button in a dialog take Enter; with this off, Enter goes to
    // the default button.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* text, int id) {
    return with_id(new QLabel(QString::fromUtf8(text), parent), id);
}

QLineEdit* edit(QWidget* parent, int id) { return with_id(new QLineEdit(parent), id); }

QRadioButton* radio(QWidget* parent, const char* text, int id) {
    return with_id(new QRadioButton(QString::fromUtf8(text), parent), id);
}

QCheckBox* check(QWidget* parent, const char* text, int id) {
    return with_id(new QCheckBox(QString::fromUtf8(text), parent), id);
}

void ok_cancel(QWidget* dialog, QBoxLayout* row, bool help) {
    auto* ok = button(dialog, "OK", 1);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(button(dialog, "Cancel", 2));
    if (help) row->addWidget(button(dialog, "&Help", 1280));
}

void show_control(QWidget* parent, int id, bool visible) {
    if (QWidget* w = ui::find_control(parent, id)) w->setVisible(visible);
}

void enable_control(QWidget* parent, int id, bool enabled) {
    if (QWidget* w = ui::find_control(parent, id)) w->setEnabled(enabled);
}

}  // namespace setup_ui
