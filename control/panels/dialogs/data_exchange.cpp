/*
 * Copies values between dialog members and controls found by id, in the direction given by
 * dx.saving. Loading formats the member into the control; saving reads the control's text and, for
 * numbers, parses it strictly. A bad number shows a message and marks the exchange as failed, but
 * the functions still return normally, so the caller has to check dx.failed after the exchange.
 */
#include "control/panels/dialogs/data_exchange.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <charconv>

#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

void DataExchange::Fail(QWidget* control) {
    failed = true;
    // The first refused control is kept, so later failures in the same exchange don't move the
    // focus target.
    if (failedControl == nullptr) failedControl = control;
}

namespace {

QString control_text(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return control->windowTitle();
}

void set_control_text(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->setText(text);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->setText(text);
}

// The whole text is one number (blanks around it allowed).
template <class T>
bool parse_whole(const std::string& text, T& out) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t") + 1;
    size_t start = first;
    // std::from_chars does not accept a leading plus sign, so it is skipped here; a lone "+" is
    // then refused by the next line.
    if (text[start] == '+') ++start;
    if (start >= last) return false;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + last, out);
    // The number must reach the last non-blank character: "12mm" stops at the m and is refused, as
    // is "2.5" when T is int. A value too large for T is refused through ec.
    return ec == std::errc() && end == text.data() + last;
}

void refuse(DataExchange& dx, QWidget* control, const char* message) {
    shell::message_box_tr(message, shell::MB_OK | shell::MB_ICONWARNING);
    dx.Fail(control);
}

}  // namespace

void DDX_Text(DataExchange& dx, int id, double& value) {
    QWidget* control = ui::find_control(dx.owner, id);
    if (control == nullptr) return;
    if (!dx.saving) {
        char buffer[64];
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 shows as 0.3. Digits
        // beyond that are lost when the text is saved back. std::to_chars ignores the locale, and
        // the decimal point matches what parse_whole reads.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
        set_control_text(control, ui::qt_text(std::string_view(buffer, ec == std::errc() ? end - buffer : 0)));
        return;
    }
    // Parsed into a local first, so a refused entry leaves the member unchanged.
    double read = 0;
    if (!parse_whole(ui::std_text(control_text(control)), read)) return refuse(dx, control, "Please enter a number.");
    value = read;
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    QWidget* control = ui::find_control(dx.owner, id);
    if (control == nullptr) return;
    if (!dx.saving) return set_control_text(control, QString::number(value));
    int read = 0;
    if (!parse_whole(ui::std_text(control_text(control)), read)) return refuse(dx, control, "Please enter an integer.");
    value = read;
}

void DDX_Text(DataExchange& dx, int id, std::string& value) {
    QWidget* control = ui::find_control(dx.owner, id);
    if (control == nullptr) return;
    if (!dx.saving) return set_control_text(control, ui::qt_text(value));
    // Text is taken as it stands, blanks included, and is never refused.
    value = ui::std_text(control_text(control));
}

void DDX_Check(DataExchange& dx, int id, int& checked) {
    auto* button = ui::find_control_as<QAbstractButton>(dx.owner, id);
    if (button == nullptr) return;
    if (!dx.saving) return button->setChecked(checked != 0);
    checked = button->isChecked() ? 1 : 0;
}
