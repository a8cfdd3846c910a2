#pragma once
// "Verify Setup" (string 2195) of the turning window: the pages Display,
// Tool Position and Stock over a preview player with a copy of the
// settings. Colours apply at once (Cancel puts them back); OK hands the
// edited settings to the player and says whether the picture must be
// rebuilt.

#include <QDialog>
#include <functional>
#include <memory>
#include <mutex>

#include "control/lathe/verify/turn_solid_player.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace lathe_verify {

// The preview: the preview player's picture, dragged to pan, right-click
// to zoom (Shift: out), Escape during a drag puts the window back.
class CVerPreviewButton : public QWidget, public verify::PlayerWindow {
    Q_OBJECT
public:
    CVerPreviewButton(CTurnSolidPlayer& player, QWidget* parent = nullptr);
    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    void Invalidate(int, int, int, int) override { update(); }
    std::function<void()> changed;  // the operator moved or zoomed the view
    // The page's changed flag, kept at a drag's start and put back by Escape.
    std::function<bool()> pageChanged;
    std::function<void(bool)> restorePageChanged;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    CTurnSolidPlayer& player_;
    bool dragging_ = false;
    QPoint last_;
    double savedMin_[2] = {0, 0}, savedMax_[2] = {0, 0};
    bool savedChanged_ = false;
};

class CDlgTurnVerSetup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDisplay = 0, kToolPosition = 1, kStock = 2;

    // `lockedStock`: the edition whose stock is not edited (m_nProgram 1).
    CDlgTurnVerSetup(CTurnSolidPlayer& preview, bool lockedStock, int firstPage, QWidget* parent = nullptr);

    // Takes the page values into the preview's settings; true when the
    // picture must be rebuilt.
    bool Apply();
    int ActivePage() const;

    // Display page.
    void SetColour(int which, ColourRef colour);  // 0 background, 1 stock, 2 tool
    void ZoomPreview(double factor);
    void ZoomAll();
    void PanPreview(int dx, int dy);  // tenths of the width and height
    void CentrePreview();
    QSlider* Speed() const { return speed_; }
    QCheckBox* AutoRefresh() const { return autoRefresh_; }
    // Tool Position page.
    QDoubleSpinBox* ToolZ() const { return toolZ_; }
    QDoubleSpinBox* ToolX() const { return toolX_; }
    QRadioButton* AboveStock() const { return above_; }
    // Stock page: the origin fields show StockOrigin negated.
    QDoubleSpinBox* Length() const { return length_; }
    QDoubleSpinBox* Diameter() const { return diameter_; }
    QDoubleSpinBox* OriginZ() const { return originZ_; }
    QDoubleSpinBox* OriginX() const { return originX_; }
    QCheckBox* ShowChuck() const { return showChuck_; }
    QTabWidget* Pages() const { return pages_; }
    CVerPreviewButton* Preview() const { return previewButton_; }

private:
    QWidget* MakeDisplayPage();
    QWidget* MakeToolPage();
    QWidget* MakeStockPage();
    void TakeStock();
    void Refresh();
    void MarkDisplayChanged() { displayChanged_ = true; }

    CTurnSolidPlayer& preview_;
    QTabWidget* pages_ = nullptr;
    CVerPreviewButton* previewButton_ = nullptr;
    QSlider* speed_ = nullptr;
    QCheckBox* autoRefresh_ = nullptr;
    QDoubleSpinBox *toolZ_ = nullptr, *toolX_ = nullptr;
    QRadioButton *above_ = nullptr, *below_ = nullptr;
    QDoubleSpinBox *length_ = nullptr, *diameter_ = nullptr, *originZ_ = nullptr, *originX_ = nullptr;
    QCheckBox* showChuck_ = nullptr;
    bool displayChanged_ = false;
    TurnVerifySetupSolid opened_;  // the values at opening, for the pages' changed tests
};

// The player's set-up dialog: 0 cancelled (colours put back), 1 accepted,
// 2 accepted and the picture must be rebuilt. `lock` guards `player`;
// `exec` runs the sheet (tests answer it), by default modally.
int run_turn_setup(QWidget* parent, CTurnSolidPlayer& player, std::mutex& lock, bool lockedStock,
                   const std::function<int(CDlgTurnVerSetup&)>& exec = {});

}  // namespace lathe_verify
