/*
 * Shows one picture centred in a frameless window. The constructor takes the picture from the
 * bitmap registry or draws a substitute, and SetBitmap stores it and fits the window around it.
 * Painting works out the centre from the current size, so a later resize needs no stored position.
 * Layout messages are passed on to a callback.
 */
#include "control/panels/small_windows/dlg_logo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"

namespace {
constexpr int kBorder = 4;
}  // namespace

QImage draw_logo_picture() {
    QImage image(800, 500, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A new QImage holds uninitialised pixels, so the whole area is filled before anything else is
    // drawn.
    p.fillRect(image.rect(), QColor(CDlgLogo::kBackground));
    QLinearGradient band(0, 170, 0, 330);
    band.setColorAt(0, QColor(0x1c, 0x34, 0x52));
    band.setColorAt(1, QColor(0x47, 0x6f, 0x96));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(60, 170, 680, 160), 24, 24);
    QFont title("Sans", 64, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(60, 170, 680, 110), Qt::AlignCenter, "Corvane");
    p.setFont(QFont("Sans", 22));
    p.setPen(QColor(0xf0, 0xa0, 0x30));
    p.drawText(QRectF(60, 270, 680, 50), Qt::AlignCenter, "CNC machine control");
    return image;
}

CDlgLogo::CDlgLogo(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle("Logo");
    setAttribute(Qt::WA_ShowWithoutActivating);
    QImage picture = ui::load_bitmap(kLogoBitmap);
    SetBitmap(picture.isNull() ? draw_logo_picture() : picture);
}

int CDlgLogo::SetBitmap(const QImage& image) {
    // An empty picture changes nothing: the previous picture and the window size stay.
    if (image.isNull()) return 0;
    bitmap_ = image;
    resize(bitmap_.width() + kBorder, bitmap_.height() + kBorder);
    repaint();
    return 1;
}

bool CDlgLogo::event(QEvent* event) {
    if (ui::WindowMessage* message = ui::WindowMessage::from(event)) {
        if (message->message() == ui::UWM_SAVE_LAYOUT) {
            // The message counts as handled with result 0 even when no callback is set.
            if (onSaveLayout) onSaveLayout(message->wParam() != 0);
            message->setResult(0);
            return true;
        }
    }
    return QDialog::event(event);
}

void CDlgLogo::keyPressEvent(QKeyEvent* event) {
    // QDialog would turn Escape into reject(); the key is consumed here before that, and reject()
    // is empty as well.
    if (event->key() == Qt::Key_Escape) return event->accept();
    QDialog::keyPressEvent(event);
}

void CDlgLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole screen-sized area, so that no stale picture shows while resizing.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->size().expandedTo(size()) : size();
    painter.fillRect(QRect(QPoint(0, 0), area), QColor(kBackground));
    if (bitmap_.isNull()) return;
    // The 4 extra pixels give a margin of 2 on each side: (804 - 800) / 2 = 2. In a window smaller
    // than the picture the origin is negative and the edges are cut off.
    const QPoint origin((width() - bitmap_.width()) / 2, (height() - bitmap_.height()) / 2);
    painter.drawImage(origin, bitmap_);
}

void CDlgLogo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A new size moves the centred picture, so the whole window is repainted.
    update();
}
