/*
 * Docks the operator panel in a bar of the main frame. CreateInFrame chooses the plain or the
 * extended panel, and Host initialises it, creates the bar round it and stores it in panel_ only
 * once that has worked. From then on every idle refresh message that reaches the bar updates the
 * panel and is passed on to it.
 */
#include "control/panels/operator_panel/panel_bar.h"

#include <QMainWindow>

#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/panels/operator_panel/panel_art.h"
#include "control/services/common/string_table.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

using namespace operator_panel;

CPanelBar::CPanelBar(QMainWindow* frame, ControlContext* ctx) : CDockFloat(frame), ctx_(ctx) {}

int CPanelBar::CreateInFrame() { return Host(new CDlgPanel(ctx_, Frame(), Frame()), false); }

int CPanelBar::Host(CDlgPanel* panel, bool translateCaption) {
    if (ctx_ == nullptr) {
        delete panel;
        return 0;
    }
    // The caption set below is read from the string table, so the strings have to be registered by
    // then.
    register_operator_panel_strings();
    register_panel_bitmaps();
    panel->InitPanel();
    if (!CreateBar(panel, kPanelBarId, 0)) {
        delete panel;
        return 0;
    }
    panel_ = panel;
    SetCaption(shell::res_string_raw(IDS_OPERATOR_PANEL), translateCaption);
    return 1;
}

bool CPanelBar::event(QEvent* event) {
    auto* message = ui::WindowMessage::from(event);
    if (message == nullptr || message->message() != ui::UWM_IDLE_REFRESH) return CDockFloat::event(event);
    // A bar whose Host failed, or has not run yet, has no panel to refresh.
    if (panel_ != nullptr) {
        panel_->UpdatePanel();
        ui::send_window_message(panel_, ui::UWM_IDLE_REFRESH, message->wParam(), message->lParam(), this);
    }
    CDockFloat::event(event);
    // Set after the base class has run, so 0 replaces whatever result it left.
    message->setResult(0);
    return true;
}

CPanelBarEx::CPanelBarEx(QMainWindow* frame, ControlContext* ctx, ScreenScaleQuery scale)
    : CPanelBar(frame, ctx), scale_(std::move(scale)) {}

int CPanelBarEx::CreateInFrame() { return Host(new CDlgPanelEx(ctx_, Frame(), Frame(), scale_), true); }

CPanelBarEx* install_operator_panel(QMainWindow* frame, ControlContext* ctx) {
    if (frame == nullptr) return nullptr;
    auto* bar = new CPanelBarEx(frame, ctx);
    if (!bar->CreateInFrame()) {
        delete bar;
        return nullptr;
    }
    return bar;
}
