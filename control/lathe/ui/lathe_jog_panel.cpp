/*
 * Keeps the arrows of the unused axis pair out of the jog panel. The shared panel can show them
 * again, so they are hidden after construction, after a style change and on each show event. The
 * install function makes the jog bar build this panel.
 */
#include "control/lathe/ui/lathe_jog_panel.h"

#include "control/panels/jog_panel/jog_bar.h"
#include "ui/controls/control_id.h"

namespace lathe {

CLatheDlgJogEx::CLatheDlgJogEx(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent,
                               CJogMonitor* monitor)
    : CDlgJogEx(ctx, profile, parent, monitor) {
    HideUnusedArrows();
}

void CLatheDlgJogEx::HideUnusedArrows() {
    for (int id : kUnusedJogArrows) {
        if (QWidget* arrow = ui::find_control(this, id)) {
            arrow->setVisible(false);
            // Disabled as well as hidden, so the button cannot be triggered while out of sight.
            arrow->setEnabled(false);
        }
    }
}

void CLatheDlgJogEx::SelectJogStyle(int style) {
    CDlgJogEx::SelectJogStyle(style);
    // The shared panel shows every arrow again for the keypad.
    HideUnusedArrows();
}

void CLatheDlgJogEx::showEvent(QShowEvent* event) {
    CDlgJogEx::showEvent(event);
    HideUnusedArrows();
}

void install_lathe_jog_panel() {
    set_jog_panel_maker([](ControlContext* ctx, const std::filesystem::path& profile, CJogMonitor* monitor) {
        return new CLatheDlgJogEx(ctx, profile, nullptr, monitor);
    });
}

}  // namespace lathe
