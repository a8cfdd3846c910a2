#pragma once
// The main window's parts as the CUSTOM and GRAPH screens use them: the
// position bar, the machine information bar, the logo window and the verify
// bar, found under the window that holds the CRT pane. A bar docked in the
// main window floats while a screen lays it over the CRT and goes back to
// its dock (a floating one to its own place) when the screen is done with
// it, so the main window itself never moves.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "control/emulation/core/emul_3d_tools.h"
#include "control/emulation/core/emul_main_window.h"

class CDockFloat;
class QWidget;

namespace verify {
class CVerifyFrame;
class CVerifyView;
}  // namespace verify

namespace emul {

class CEmulDoc;
class CDlgEmulVerifyToolBar;

class QtEmulMainWindow : public QObject, public EmulMainWindow {
public:
    QtEmulMainWindow(QWidget* pane, CEmulDoc& doc);
    ~QtEmulMainWindow() override;

    PaneRect ScreenPaneRect() const override;
    void ShowScreenPane(bool show) override;
    void ShowMainBars() override;
    void ShowLogo() override;
    void ShowVerifyBar(bool show) override;
    void Place(MainWindowPart part, const PaneRect& rect) override;
    void ReturnBarsToDocks() override;
    void CreateVerifyToolbar() override;
    void DestroyVerifyToolbar() override;
    int VerifyToolbarWidth() const override;
    void LoadSaveVerifySettings(int wParam) override;
    bool HasVerifyView() const override;
    VerifyGeometry ViewGeometry() const override;
    void SetViewGeometry(const VerifyGeometry& geometry) override;
    void SaveEmulVerifySections() override;
    void LoadEmulVerifySections() override;
    void ResetStock() override;
    void RequestReplay() override;
    void SizeVerifyView() override;
    bool RunVerifySetup() override;
    bool EmulationFrameOpen() const override;
    int PixelsPerInchY() const override;

    verify::CVerifyFrame* VerifyBar() const;
    // The verify view rescales its centre line to its height on every
    // resize unless told that the emulation owns it, which the main frame
    // does not tell it: while GRAPH sets the scale, a resize keeps it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    CDlgEmulVerifyToolBar* Toolbar() const { return toolbar_; }

private:
    QWidget* MainWidget() const;
    CDockFloat* Bar(MainWindowPart part) const;
    QWidget* Logo() const;
    verify::CVerifyView* View() const;
    void PlaceBar(CDockFloat* bar, const QRect& rect);
    void PlaceChild(QWidget* widget, const QRect& rect);
    void KeepPlace(QWidget* widget);
    void KeepOwnScale();

    struct Kept {
        bool wasFloating = false;
        QRect floatGeometry;
        // The explicit minimum sizes in the bar, set back with the dock.
        std::vector<std::pair<QPointer<QWidget>, QSize>> minimums;
    };

    QPointer<QWidget> pane_;
    CEmulDoc& doc_;
    QPointer<CDlgEmulVerifyToolBar> toolbar_;
    std::unique_ptr<EmulVerifyView> verifyAdapter_;  // what the toolbar drives
    std::map<CDockFloat*, Kept> moved_;
    // The logo window's place before a screen laid it over the CRT.
    std::vector<std::pair<QPointer<QWidget>, QRect>> movedChildren_;
    std::map<QWidget*, bool> hiddenChildren_;
    QPointer<QObject> watchedView_;
    bool ownsScale_ = false;
    double ownScale_ = 0;
};

}  // namespace emul
