/*
 * Draws a panel over a background picture and holds that picture in memory only while it is
 * needed. Visibility messages load it or mark it for release, and the next idle message drops it,
 * so a panel hidden and shown again in between needs no reload. Tool tip events split a control's
 * text into a tip and a status-bar prompt; the idle message clears the prompt once the cursor has
 * left the panel.
 */
#include "control/panels/dialogs/scenic_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolTip>

#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"
#include "ui/resources/bitmap_registry.h"
#include "ui/text/qt_strings.h"

namespace {

// A control without a tip or prompt has nothing to look up (an empty text
// is an error box of the language service).
QString translated(const std::string& text) {
    if (text.empty()) return {};
    std::string copy = text;
    shell::translate_app_string(copy);
    return ui::qt_text(copy);
}

}  // namespace

CScenicDialog::CScenicDialog(int templateId, QWidget* parent, ControlContext* context)
    : CDlgBase(templateId, parent, context) {
    // A QDialog is a window of its own by default; as a plain widget it is embedded in its parent.
    setWindowFlags(Qt::Widget);
}

int CScenicDialog::SetBackground(int bitmapId) {
    backgroundId_ = bitmapId;
    // Tips then appear even while the window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    return 1;
}

int CScenicDialog::GetToolTipText(QWidget*, std::string& text) {
    text.clear();
    return 1;
}

// With a nonzero result, "Start\nRuns the program" gives the prompt "Start" and the tip "Runs the
// program"; without a newline the whole text is the prompt and the tip is empty. With zero the
// whole text is the tip.
PanelToolTip CScenicDialog::ToolTipFor(QWidget* control) {
    std::string text;
    const int hasPrompt = GetToolTipText(control, text);
    const auto newline = text.find('\n');
    std::string tip = text;
    std::string prompt;
    if (hasPrompt) {
        tip = newline == std::string::npos ? std::string() : text.substr(newline + 1);
        prompt = text.substr(0, newline);
    }
    // Cut after translating, so the lookup sees the full text and the limit holds for the
    // translated one.
    PanelToolTip shown{translated(tip).left(kMaxTipLength), QString()};
    if (hasPrompt && !text.empty()) shown.prompt = translated(prompt);
    return shown;
}

// Painting calls this too, so the picture appears even without a visibility message. A failed load
// leaves image_ null and is tried again at the next call.
bool CScenicDialog::LoadImage() {
    if (!image_.isNull()) return true;
    if (backgroundId_ == 0) return false;
    image_ = ui::load_bitmap(backgroundId_);
    return !image_.isNull();
}

void CScenicDialog::OnVisibility(bool shown) {
    if (!shown) {
        releasePending_ = true;
        return;
    }
    releasePending_ = false;
    const bool wasLoaded = ImageLoaded();
    // The panel takes the picture's size only when this call loaded it; a repeated message leaves
    // the size alone.
    if (LoadImage() && !wasLoaded) {
        resize(image_.size());
        update();
    }
}

void CScenicDialog::OnIdleRefresh() {
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // promptShown_ lets the empty status tip go out once, not at every idle message.
    if (!rect().contains(cursor) && promptShown_) {
        promptShown_ = false;
        QStatusTipEvent idle{QString()};
        QCoreApplication::sendEvent(this, &idle);
    }
    if (releasePending_) {
        releasePending_ = false;
        image_ = QImage();
    }
}

bool CScenicDialog::ShowToolTip(QHelpEvent* help) {
    QWidget* control = childAt(help->pos());
    // childAt() returns null over bare background, and the panel itself then stands for the
    // control.
    const PanelToolTip shown = ToolTipFor(control != nullptr ? control : this);
    if (shown.tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), shown.tip, this);
    }
    if (!shown.prompt.isEmpty()) {
        QStatusTipEvent prompt(shown.prompt);
        QCoreApplication::sendEvent(this, &prompt);
        promptShown_ = true;
    }
    return true;
}

bool CScenicDialog::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) return ShowToolTip(static_cast<QHelpEvent*>(event));
    if (auto* message = ui::WindowMessage::from(event)) {
        if (message->message() == ui::UWM_BAR_VISIBILITY) {
            OnVisibility(message->wParam() != 0);
            return true;
        }
        if (message->message() == ui::UWM_IDLE_REFRESH) {
            OnIdleRefresh();
            message->setResult(0);
            return true;
        }
    }
    return CDlgBase::event(event);
}

void CScenicDialog::paintEvent(QPaintEvent* event) {
    if (!LoadImage()) return CDlgBase::paintEvent(event);
    QPainter painter(this);
    if (image_.size() == size()) {
        painter.drawImage(QPoint(0, 0), image_);
    } else {
        // A panel of another size gets the picture stretched to its rectangle, without keeping the
        // proportions.
        painter.drawImage(rect(), image_);
    }
}
