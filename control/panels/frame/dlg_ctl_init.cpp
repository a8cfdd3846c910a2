/*
 * Offers three ways on after a failed controller start and returns the choice as the dialog's
 * result. Each button closes the dialog with its own id, and reject turns Escape and closing the
 * window into kExit, so the operator's answer is one of the three Result values. Translation,
 * sizing and centring wait for the first show event.
 */
#include "control/panels/frame/dlg_ctl_init.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <array>

#include "control/panels/dialogs/dialog_translation.h"
#include "control/panels/frame/frame_ids.h"
#include "ui/controls/control_id.h"
#include "ui/resources/bitmap_registry.h"

namespace {

constexpr const char* kExplanation =
    "An error occurred trying to initialize the selected control. Please check connection and power. "
    "Select 'Retry' to try again. Select 'Simulate' to continue in Simulate mode. Select 'Exit' to exit Mivo";

QPushButton* add_button(QDialog* dialog, QHBoxLayout* row, const char* text, int id) {
    auto* button = new QPushButton(QString::fromUtf8(text), dialog);
    ui::set_control_id(button, id);
    // The id is captured by value because the connection outlives this call; it doubles as control
    // id and dialog result, so a click on Simulate ends with 3.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(id); });
    row->addWidget(button);
    return button;
}

}  // namespace

CDlgCtlInit::CDlgCtlInit(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Error Initializing Control");
    setModal(true);

    auto* icon = new QLabel(this);
    ui::set_control_id(icon, kIconControlId);
    icon->setPixmap(QPixmap::fromImage(ui::load_bitmap(panels::IDB_APP_ICON)));
    icon->setAlignment(Qt::AlignTop);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* text = new QLabel(kExplanation, frame);
    ui::set_control_id(text, kTextControlId);
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    (new QVBoxLayout(frame))->addWidget(text);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* retry = add_button(this, buttons, "&Retry", kRetry);
    add_button(this, buttons, "&Simulate", kSimulate);
    add_button(this, buttons, "&Exit", kExit);
    // Enter alone therefore means another try.
    retry->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// QDialog's own reject would end with 0, which is none of the Result values.
void CDlgCtlInit::reject() { done(kExit); }

void CDlgCtlInit::showEvent(QShowEvent* event) {
    // Runs once, so a dialog shown again is not centred anew.
    if (!translated_) {
        translated_ = true;
        static constexpr std::array<int, 4> kTranslated = {kTextControlId, kRetry, kSimulate, kExit};
        translate_dialog(this, "DlgCtlInit", kTranslated);
        // Translated text can need another size, so the resize follows the translation and comes
        // before the centring, which uses the resulting size.
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect box = frameGeometry();
            box.moveCenter(screen->geometry().center());
            move(box.topLeft());
        }
    }
    QDialog::showEvent(event);
}
