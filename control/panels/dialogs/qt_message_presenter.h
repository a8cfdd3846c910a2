#pragma once
// Message boxes of the shell services shown as Qt message boxes. The
// program installs one at start-up (shell::set_message_presenter).

#include <QPointer>
#include <QWidget>

#include "control/services/common/message_box.h"

class QtMessagePresenter : public shell::MessagePresenter {
public:
    // The boxes are modal to `parent` (the main window) when it is set and
    // shown, else to the nearest shown window or the screen.
    explicit QtMessagePresenter(QWidget* parent = nullptr) : parent_(parent) {}
    int show(const std::string& text, unsigned type, unsigned help_id) override;

private:
    QPointer<QWidget> parent_;
};
