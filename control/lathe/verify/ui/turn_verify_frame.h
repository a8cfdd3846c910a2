#pragma once
// The lathe's "Verify" bar (59402): the dock bar over the view parent, which
// carries toolbar 251 over the turning view. Unlike the mill's bar its
// caption is not translated and it has no four-axis rule.

#include <QWidget>
#include <functional>

#include "control/lathe/verify/ui/turn_verify_view.h"
#include "control/verify/ui/verify_window.h"

class QAction;
class QToolBar;

namespace lathe_verify {

class CTurnVerifyViewParent : public QWidget {
    Q_OBJECT
public:
    explicit CTurnVerifyViewParent(QWidget* parent = nullptr);
    bool CreateView(ControlContext* ctx, const verify::VerifyWindowEnvironment& env, ToolOutlineSource outlines,
                    std::function<void(unsigned)> command);
    CTurnVerifyView* View() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QAction* ButtonAction(unsigned id) const;

private:
    CTurnVerifyView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

class CTurnVerifyFrame : public verify::CVerifyBarBase {
    Q_OBJECT
public:
    CTurnVerifyFrame(QMainWindow* frame, ToolOutlineSource outlines);

    bool Create(ControlContext* ctx, const verify::VerifyWindowEnvironment& env,
                std::function<void(unsigned)> command) override;
    verify::IVerifyWindow* Window() const override { return View(); }
    std::vector<verify::VerifyCommand> Commands() override;
    std::function<void()> OwnSettings(QWidget* parent, bool lockedStock) override;
    // Showing is refused (0) while the emulation's screen is open.
    int ShowBar(bool show) override;

    CTurnVerifyView* View() const { return parent_ ? parent_->View() : nullptr; }
    CTurnVerifyViewParent* ViewParent() const { return parent_; }
    // The popup menu, translated with section "VreifyMenuLathe".
    void ShowContextMenu(const QPoint& at);
    std::function<void(unsigned)> command;

private:
    ToolOutlineSource outlines_;
    CTurnVerifyViewParent* parent_ = nullptr;
};

// Makes the main frame's verification bar the turning one; `outlines`
// answers a tool's outline points from the lathe tool library.
void install_turn_verify_bar(ToolOutlineSource outlines);

}  // namespace lathe_verify
