#pragma once
// The emulation's verify toolbar (dialog 5105) beside the verify view on
// the CUSTOM screen: two columns of seven buttons (solid or centre line,
// slower or faster, zoom, rotation, tilt, redraw or stop, reset and the
// settings) driving the view through the toolbar's rules.

#include <QWidget>
#include <functional>
#include <memory>

namespace verify {
class CVerifyView;
}

namespace emul {

class EmulVerifyToolBar;
class EmulVerifyView;

class CDlgEmulVerifyToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 5105;
    static constexpr int kButtonSize = 30;

    // `runActive`: a run that is not a verification is active.
    CDlgEmulVerifyToolBar(verify::CVerifyView* view, std::function<bool()> runActive,
                          std::function<void()> showSettings, QWidget* parent = nullptr);
    ~CDlgEmulVerifyToolBar() override;

    void Press(int button);

private:
    verify::CVerifyView* view_;
    std::function<bool()> runActive_;
    std::unique_ptr<EmulVerifyView> adapter_;
    std::unique_ptr<EmulVerifyToolBar> tools_;
};

}  // namespace emul
