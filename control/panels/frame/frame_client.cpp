#include "control/panels/frame/frame_client.h"

#include <QPainter>
#include <QMdiSubWindow>
#include <QResizeEvent>

#include "control/panels/frame/frame_ids.h"
#include "ui/widgets/mdi_placement.h"

namespace {
// The picture sits this far left of and above the centre.
constexpr int kShiftLeft = 140;
constexpr int kShiftUp = 40;
}  // namespace

CFrameClient::CFrameClient(int edition, QWidget* parent) : QMdiArea(parent) {
    background_.Load(edition ? panels::IDB_BACKGROUND_MOTION : panels::IDB_BACKGROUND_BASE);
    setBackground(Qt::white);
}

QPoint CFrameClient::BackgroundOrigin(const QSize& clientSize) const {
    return {(clientSize.width() - background_.Width()) / 2 - kShiftLeft,
            (clientSize.height() - background_.Height()) / 2 - kShiftUp};
}

void CFrameClient::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);  // the white background
    if (!background_.IsLoaded()) return;
    QPainter painter(viewport());
    const QRect source(QPoint(0, 0), background_.Image().size());
    background_.Draw(painter, QRect(BackgroundOrigin(viewport()->size()), source.size()), source);
}

void CFrameClient::resizeEvent(QResizeEvent* event) {
    QMdiArea::resizeEvent(event);
    // The picture moves with the centre: everything is drawn anew.
    viewport()->update();
    // A smaller client (a smaller screen, a wider docked bar) keeps every
    // program window reachable.
    for (QMdiSubWindow* window : subWindowList()) ui::keep_inside_client(window);
}
