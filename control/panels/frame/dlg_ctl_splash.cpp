/*
 * Builds a frameless window the size of its picture and centres it on the screen. The constructor
 * picks the picture by edition and leaves the window hidden; ShowNow displays it.
 */
#include "control/panels/frame/dlg_ctl_splash.h"

#include <QGuiApplication>
#include <QScreen>

#include "control/panels/frame/dib_button.h"
#include "control/panels/frame/frame_ids.h"
#include "control/panels/frame/frame_utils.h"
#include "ui/controls/control_id.h"

namespace {
// The window's size when its picture is missing.
constexpr QSize kTemplateSize(400, 300);

void centre_on_desktop(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

}  // namespace

CDlgCtlSplash::CDlgCtlSplash(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(new CDIBButton(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    ui::set_control_id(picture_, kPictureControlId);
    picture_->setEnabled(false);
    picture_->setGeometry(QRect(QPoint(0, 0), kTemplateSize));
    const int bitmap = is_motion_edition() ? panels::IDB_SPLASH_MOTION : panels::IDB_SPLASH_BASE;
    // If loading fails, the button and so the dialog keep the 400 by 300 template size.
    if (picture_->LoadBitmap(bitmap)) picture_->resize(picture_->Image().Image().size());
    setFixedSize(picture_->size());
    // Centring needs the final size, so it comes last.
    centre_on_desktop(this);
}

void CDlgCtlSplash::ShowNow() {
    show();
    // Paints without waiting for the event loop, which may not run while start-up is busy.
    repaint();
}
