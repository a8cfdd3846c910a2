#pragma once
// Labels written with a mnemonic ("&X:") shown as a Windows dialog shows
// them: the marked letter moves the focus to the field beside the label,
// and the "&" itself is never painted ("&&" paints one "&").
//
// Qt paints the "&" of a label that has no buddy, and the dialogs place a
// label beside its field through their layouts rather than naming a buddy,
// so every label is bound when it is first shown (install_label_mnemonics).

#include <QString>

class QCoreApplication;
class QLabel;
class QWidget;

namespace ui {

// Whether `text` marks a letter with "&" ("&X:"; not "&&", not "a & b").
bool has_mnemonic(const QString& text);
// The text with its marks taken out, as painted: "&X:" -> "X:", "&&" -> "&".
QString without_mnemonics(const QString& text);

// The control the label's mnemonic reaches: the field of its form row, the
// next focusable control to its right or below it in its grid, or after it
// in its box; without a layout, the next control of the focus chain.
QWidget* label_field(const QLabel& label);
// Binds a label with marks to its field; one that has no field shows its
// text without the marks. Rich texts and message-box texts stay as they are.
void bind_label_mnemonic(QLabel& label);
// The text as the label paints it.
QString painted_label_text(const QLabel& label);

// From now on every label of the application is bound when it is shown.
void install_label_mnemonics(QCoreApplication& app);

}  // namespace ui
