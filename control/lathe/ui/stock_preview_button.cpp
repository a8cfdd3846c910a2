/*
 * Shows a picture of the lathe stock on a push button. Draw puts the stock and a view fitted to it
 * into the player's set-up and has the player open on this button as its window; paintEvent then
 * copies the finished picture over the button. A resize repeats the last Draw once one has
 * succeeded.
 */
#include "control/lathe/ui/stock_preview_button.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "control/lathe/verify/turn_solid_player.h"

namespace lathe {

StockPreviewButton::StockPreviewButton(QWidget* parent)
    : QPushButton(parent), player_(std::make_unique<lathe_verify::CTurnSolidPlayer>()) {
    setMinimumSize(220, 110);
}

StockPreviewButton::~StockPreviewButton() = default;

void StockPreviewButton::SetSetup(const lathe_verify::TurnVerifySetupSolid& setup) {
    player_->Setup() = setup;
    player_->Setup().showChuck = true;
}

// Two pixels are left free on each side, matching the offset in paintEvent; never below 1, however
// small the button.
int StockPreviewButton::ClientWidth() const { return std::max(width() - 4, 1); }
int StockPreviewButton::ClientHeight() const { return std::max(height() - 4, 1); }

void StockPreviewButton::Draw(const double dims[2], const double origin[2]) {
    std::copy(dims, dims + 2, dims_);
    std::copy(origin, origin + 2, origin_);
    lathe_verify::TurnVerifySetupSolid& s = player_->Setup();
    std::copy(dims, dims + 2, s.stockDims);
    std::copy(origin, origin + 2, s.stockOrigin);
    // The stock with the gripped length, zoomed out about its middle.
    lathe_verify::CDBStock stock;
    stock.Set(origin, dims[0], dims[1]);
    const lathe_verify::Box& b = stock.outer;
    const double cz = (b.min_x + b.max_x) / 2, cx = (b.min_y + b.max_y) / 2;
    // The floor of 1e-3 keeps the view from collapsing for a stock without extent. A diameter of 1
    // gives a half height of 0.55.
    const double hz = std::max(b.max_x - b.min_x, 1e-3) / 2 * kZoomOut;
    const double hx = std::max(b.max_y - b.min_y, 1e-3) / 2 * kZoomOut;
    s.viewMin[0] = cz - hz, s.viewMax[0] = cz + hz;
    s.viewMin[1] = cx - hx, s.viewMax[1] = cx + hx;
    if (player_->Open(this)) ++draws_;
    update();
}

void StockPreviewButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    const QImage& picture = player_->Picture();
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(2, 2), picture);
}

void StockPreviewButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The picture follows the button's size once it has been drawn.
    if (draws_ > 0) Draw(dims_, origin_);
}

}  // namespace lathe
