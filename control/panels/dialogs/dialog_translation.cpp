/*
 * Lets the language service read and replace the texts of a Qt window by control id.
 * QtTranslatableWindow picks the text property that fits the widget's type, and translate_dialog
 * wraps a window in it, drops ids without a text and hands the rest to INIFile.
 */
#include "control/panels/dialogs/dialog_translation.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <vector>

#include "control/services/language/ini_file.h"
#include "control/services/language/line_breaks.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

std::string QtTranslatableWindow::caption() const { return ui::std_text(window_->windowTitle()); }

void QtTranslatableWindow::set_caption(const std::string& text) { window_->setWindowTitle(ui::qt_text(text)); }

bool QtTranslatableWindow::has_control(int id) const { return ui::find_control(window_, id) != nullptr; }

std::string QtTranslatableWindow::control_text(int id) const {
    QWidget* control = ui::find_control(window_, id);
    // qobject_cast turns null into null, so a missing control falls through to the empty string,
    // just as a widget of another type does. translate_dialog relies on that to filter ids.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return ui::std_text(button->text());
    if (auto* label = qobject_cast<QLabel*>(control)) return ui::std_text(label->text());
    if (auto* group = qobject_cast<QGroupBox*>(control)) return ui::std_text(group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return ui::std_text(edit->text());
    return {};
}

// Covers the same four widget types as control_text; for others, or for a missing control, nothing
// happens.
void QtTranslatableWindow::set_control_text(int id, const std::string& text) {
    QWidget* control = ui::find_control(window_, id);
    const QString shown = ui::qt_text(text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->setText(shown);
    // Labels alone get their text through with_line_breaks; the other types show it as given.
    if (auto* label = qobject_cast<QLabel*>(control)) return label->setText(ui::qt_text(shell::with_line_breaks(text)));
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->setTitle(shown);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->setText(shown);
}

int translate_dialog(QWidget* window, const std::string& section, std::span<const int> controlIds) {
    if (window == nullptr) return 0;
    // The adapter lives on the stack and holds the window for this one call.
    QtTranslatableWindow adapter(window);
    // A control without a text (a field, a label filled in later) has
    // nothing to translate, and looking up an empty text is an error box.
    std::vector<int> worded;
    for (int id : controlIds)
        if (adapter.has_control(id) && !adapter.control_text(id).empty()) worded.push_back(id);
    shell::INIFile ini;
    ini.SetSection(section);
    // Passes on the result of TranslateDialog; a null window gave 0 above.
    return ini.TranslateDialog(adapter, worded);
}
