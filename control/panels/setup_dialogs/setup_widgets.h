#pragma once
// Making the controls of the set-up dialogs: each gets its control id, so
// the dialog base reports its commands and the language file finds it.

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace setup_ui {

QPushButton* button(QWidget* parent, const char* text, int id);
QLabel* label(QWidget* parent, const char* text, int id);
QLineEdit* edit(QWidget* parent, int id);
QRadioButton* radio(QWidget* parent, const char* text, int id);
QCheckBox* check(QWidget* parent, const char* text, int id);
// OK (the default button), Cancel and, when asked, Help at the end of `row`.
void ok_cancel(QWidget* dialog, QBoxLayout* row, bool help);
// The control `id` of `parent` shown or hidden (nothing when absent).
void show_control(QWidget* parent, int id, bool visible);
void enable_control(QWidget* parent, int id, bool enabled);

}  // namespace setup_ui
