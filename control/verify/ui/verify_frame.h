#pragma once
// The verification bar (bar 59402, "Verify"): a dock bar over the view
// parent, which carries toolbar 251 over the view.

#include <QWidget>
#include <functional>

#include "control/panels/docking/dock_float.h"
#include "control/verify/ui/verify_view.h"
#include "control/verify/ui/verify_window.h"

class QToolBar;
class QAction;

namespace verify {

class CVerifyViewParent : public QWidget {
    Q_OBJECT
public:
    explicit CVerifyViewParent(QWidget* parent = nullptr);
    // Creates the view (and with it the session and the player thread) and
    // the toolbar, whose buttons run `command`.
    bool CreateView(ControlContext* ctx, const CVerifyView::Environment& env, std::function<void(unsigned)> command);
    CVerifyView* View() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QAction* ButtonAction(unsigned id) const;

private:
    CVerifyView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

class CVerifyFrame : public CVerifyBarBase {
    Q_OBJECT
public:
    explicit CVerifyFrame(QMainWindow* frame);
    // Creates the bar with its view; hidden on machines with 4 or more axes.
    bool Create(ControlContext* ctx, const VerifyWindowEnvironment& env,
                std::function<void(unsigned)> command) override;
    IVerifyWindow* Window() const override { return View(); }
    std::vector<VerifyCommand> Commands() override;

    // Refused (0) while the emulation owns the window; shown only on
    // machines with fewer than 4 axes.
    int ShowBar(bool show) override;
    int ShowBarUnchecked(bool show) { return CDockFloat::ShowBar(show); }

    CVerifyView* View() const { return parent_ ? parent_->View() : nullptr; }
    CVerifyViewParent* ViewParent() const { return parent_; }
    int AxisCount() const { return axisCount_; }
    // The popup menu of the view (section "VreifyMenuMill" of the language
    // file); its commands go to `command`.
    void ShowContextMenu(const QPoint& at);
    std::function<void(unsigned)> command;

private:
    CVerifyViewParent* parent_ = nullptr;
    int axisCount_ = 3;
};

}  // namespace verify
