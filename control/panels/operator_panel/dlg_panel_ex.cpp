/*
 * Gives the panel its second look by overriding the single step AttachFace; commands, lamps and
 * knobs stay with CDlgPanel. The display scale is asked once, when InitPanel runs, and a later
 * move to another screen does not change the choice.
 */
#include "control/panels/operator_panel/dlg_panel_ex.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <iterator>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/operator_panel/panel_layout.h"
#include "ui/controls/control_id.h"

using namespace operator_panel;

namespace {
const QColor kCaptionOnFace(235, 238, 242);
}  // namespace

// 96 dots per inch gives exactly 1.0, 120 gives 1.25.
QPointF screen_dpi_scale(const QWidget* window) {
    QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {1.0, 1.0};
    return {screen->logicalDotsPerInchX() / 96.0, screen->logicalDotsPerInchY() / 96.0};
}

CDlgPanelEx::CDlgPanelEx(ControlContext* ctx, QWidget* mainWindow, QWidget* parent, ScreenScaleQuery scale)
    : CDlgPanel(ctx, mainWindow, parent, kPanelExTemplate, true), scale_(std::move(scale)) {
    // Tests the member, because the parameter has already been moved from.
    if (!scale_) scale_ = [mainWindow] { return screen_dpi_scale(mainWindow); };
}

void CDlgPanelEx::AttachFace() {
    constexpr int captions[] = {IDC_CAPTION_RUN, IDC_CAPTION_SETTINGS, IDC_CAPTION_FEED, IDC_CAPTION_SPINDLE};
    const QPointF scale = scale_();
    // Both directions must be exactly 1. The labels are hidden only along with setting the picture
    // that has them painted in, otherwise the scales would appear twice or not at all.
    if (scale.x() == 1.0 && scale.y() == 1.0) {
        SetBackground(kBackgroundEx);
        for (const ScaleLabel& label : kScaleLabels)
            if (QWidget* control = ui::find_control(this, label.id)) control->hide();
        // The group captions stand on the picture's dark face: light text,
        // as the picture's own scale labels.
        for (int id : captions)
            if (QWidget* caption = ui::find_control(this, id)) {
                QPalette palette = caption->palette();
                palette.setColor(QPalette::WindowText, kCaptionOnFace);
                caption->setPalette(palette);
            }
    }
    AttachButtons(kButtonsEx);
    translate_dialog(this, kPanelSection, captions);
}
