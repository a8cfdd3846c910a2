#pragma once
// Making the controls of the set-up dialogs: each gets its control id, so
// the dialog base reports its commands and the language file finds it.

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
// The control `id` of `parent` shown or hidden (nothing when absent).
void show_control(QWidget* parent, int id, bool visible);
void enable_control(QWidget* parent, int id, bool enabled);

}  // namespace setup_ui
