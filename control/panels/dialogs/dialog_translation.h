#pragma once
// Translation of a window through the language file: its caption and help
// button from [ApplicationStrings], the listed controls from the window's
// own section (named after the dialog, e.g. "DlgSetupOffsets").

#include <span>
#include <string>

#include "control/services/language/translatable.h"

class QWidget;

// A Qt window seen by the language service: caption = window title,
// controls by control id (buttons, labels, group boxes, edits).
class QtTranslatableWindow : public shell::TranslatableWindow {
public:
    explicit QtTranslatableWindow(QWidget* window) : window_(window) {}
    std::string caption() const override;
    void set_caption(const std::string& text) override;
    bool has_control(int id) const override;
    std::string control_text(int id) const override;
    void set_control_text(int id, const std::string& text) override;

private:
    QWidget* window_;
};

// Selects `section` and translates the window; 1 when done.
int translate_dialog(QWidget* window, const std::string& section, std::span<const int> controlIds);
