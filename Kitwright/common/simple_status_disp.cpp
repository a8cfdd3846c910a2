#include "Kitwright/common/simple_status_disp.h"

#include <QLabel>
#include <QWidget>

#include "control/panels/progress/dlg_status.h"
#include "ui/text/qt_strings.h"

CSimpleStatusDisp::CSimpleStatusDisp(const std::string& text) : pending_(text), text_pending_(!text.empty()) {
    progress_begin(pending_.c_str(), &status_, nullptr);
}

CSimpleStatusDisp::~CSimpleStatusDisp() {
    // The status window answers a close as a press of Stop and stays open
    // (its reject only records the request), so it is hidden first: a hidden
    // dialog closes, and deletes itself, at once.
    if (status_.dialog) status_.dialog->hide();
    progress_end(&status_);
}

void CSimpleStatusDisp::ShowNow() {
    status_.showAfterTick = 0;
    Update(last_percent_);
}

void CSimpleStatusDisp::Update(int percent, const char* text) {
    if (text) SetText(text);
    last_percent_ = percent;
    const bool was_shown = status_.dialog != nullptr;
    // The window takes the pending text when it is made.
    if (!was_shown) status_.message = pending_.c_str();
    progress_update(&status_, percent);
    if (!status_.dialog) return;
    if (!was_shown)
        text_pending_ = false;
    else
        ShowPendingText();
}

void CSimpleStatusDisp::SetText(const std::string& text) {
    pending_ = text;
    text_pending_ = true;
}

void CSimpleStatusDisp::ShowPendingText() {
    if (!text_pending_ || pending_.empty()) return;
    text_pending_ = false;
    if (auto* label = status_.dialog->findChild<QLabel*>()) label->setText(ui::qt_text(pending_));
}
