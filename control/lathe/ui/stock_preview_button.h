#pragma once
// The lathe set-up's "Preview" button: a turning player of its own draws
// the stock (with the chuck) as the verification would, fitted to the
// stock and zoomed out a little, and the button shows that picture.

#include <QPushButton>
#include <memory>

#include "control/lathe/verify/turn_setup.h"
#include "control/verify/verify_player.h"

namespace lathe_verify {
class CTurnSolidPlayer;
}

namespace lathe {

class StockPreviewButton : public QPushButton, public verify::PlayerWindow {
public:
    static constexpr double kZoomOut = 1.1;

    explicit StockPreviewButton(QWidget* parent = nullptr);
    ~StockPreviewButton() override;

    // The player's settings (a copy of the verification's), chuck shown.
    void SetSetup(const lathe_verify::TurnVerifySetupSolid& setup);
    // Redraws the stock of `dims` (length, diameter) at `origin` (Z, X).
    void Draw(const double dims[2], const double origin[2]);
    const lathe_verify::CTurnSolidPlayer& Player() const { return *player_; }
    int Draws() const { return draws_; }

    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate(int, int, int, int) override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<lathe_verify::CTurnSolidPlayer> player_;
    double dims_[2] = {2, 1}, origin_[2] = {0, 0};
    int draws_ = 0;
};

}  // namespace lathe
