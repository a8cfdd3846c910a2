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
#include "control/lathe/verify/ui/turn_setup_pages.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTabWidget;
struct ControlContext;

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
    // `context`: the machine whose display unit the length fields show.
    CDlgTurnVerSetup(CTurnSolidPlayer& preview, bool lockedStock, int firstPage, ControlContext* context,
                     QWidget* parent = nullptr);

    // Takes the page values into the preview's settings; true when the
    // picture must be rebuilt.
    bool Apply();
    int ActivePage() const;
    // OK takes an entry still being typed first.
    void accept() override;

    // Display page.
    void SetColour(int which, ColourRef colour);  // 0 background, 1 stock, 2 tool
    void ZoomPreview(double factor);
    void ZoomAll();
    void PanPreview(int dx, int dy);  // tenths of the width and height
    void CentrePreview();
    QSlider* Speed() const { return display_->Speed(); }
    QCheckBox* AutoRefresh() const { return display_->AutoRefresh(); }
    // Tool Position page.
    QLineEdit* ToolZ() const { return tool_->ToolZ(); }
    QLineEdit* ToolX() const { return tool_->ToolX(); }
    QRadioButton* AboveStock() const { return tool_->AboveStock(); }
    // Stock page: the origin fields show StockOrigin negated.
    QLineEdit* Length() const { return stock_->Length(); }
    QLineEdit* Diameter() const { return stock_->Diameter(); }
    QLineEdit* OriginZ() const { return stock_->OriginZ(); }
    QLineEdit* OriginX() const { return stock_->OriginX(); }
    QCheckBox* ShowChuck() const { return stock_->ShowChuck(); }
    QTabWidget* Pages() const { return pages_; }
    CVerPreviewButton* Preview() const { return previewButton_; }

private:
    void ConnectDisplayPage();
    void Refresh();
    void MarkDisplayChanged() { display_->MarkChanged(); }

    CTurnSolidPlayer& preview_;
    QTabWidget* pages_ = nullptr;
    CVerPreviewButton* previewButton_ = nullptr;
    CPropTurnVerDisp* display_ = nullptr;
    CPropTurnVerTool* tool_ = nullptr;
    CPropTurnStock* stock_ = nullptr;
};

// The player's set-up dialog: 0 cancelled (colours put back), 1 accepted,
// 2 accepted and the picture must be rebuilt. `lock` guards `player`;
// `exec` runs the sheet (tests answer it), by default modally; `context`
// is the machine whose display unit the length fields show.
int run_turn_setup(QWidget* parent, CTurnSolidPlayer& player, std::mutex& lock, bool lockedStock,
                   const std::function<int(CDlgTurnVerSetup&)>& exec = {}, ControlContext* context = ctl_get_context());

}  // namespace lathe_verify
