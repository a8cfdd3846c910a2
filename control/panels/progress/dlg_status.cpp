/*
 * Builds the small progress window with its message, bar and Stop button; a press on Stop sets a
 * flag that the window's creator reads, and the window stays up.
 */
#include "control/panels/progress/dlg_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/control_id.h"

CDlgStatus::CDlgStatus(const QString& message, bool stopAllowed, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      text_(new QLabel(message, this)),
      stop_(new QPushButton(tr("&Stop"), this)),
      bar_(new QProgressBar(this)) {
    setWindowTitle("Status...");
    // Nothing blocks here: whoever creates the window disables the owner instead.
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setMinimumWidth(260);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    // Return presses Stop as long as the button is visible.
    stop_->setDefault(true);
    // Hidden rather than left out, so StopButton() is valid either way.
    stop_->setVisible(stopAllowed);
    ui::set_control_id(text_, kMessageId);
    ui::set_control_id(stop_, kStopId);
    ui::set_control_id(bar_, kBarId);
    connect(stop_, &QPushButton::clicked, this, &CDlgStatus::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

// QProgressBar ignores a value outside 0 to 100 and keeps the last one.
void CDlgStatus::SetPercent(int percent) { bar_->setValue(percent); }
