#pragma once
// The verify tool bar (dialog 5105) the CUSTOM screen places beside the
// verify window: two columns of seven buttons over EmulVerifyToolBar. The
// view the buttons drive is an EmulVerifyView; verify_view_for() makes one
// over the main window's verify view and its session.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "control/emulation/core/emul_3d_tools.h"

struct ControlContext;
class CToolTipButton;

namespace verify {
class IVerifyWindow;
class VerifySession;
}  // namespace verify

namespace emul {

class CDlgEmulVerifyToolBar : public QWidget {
    Q_OBJECT
public:
    enum : int { IDD = 5105 };

    CDlgEmulVerifyToolBar(EmulVerifyView& view, EmulVerifySettings settings, ControlContext* ctx,
                          QWidget* parent = nullptr);
    ~CDlgEmulVerifyToolBar() override;

    // A button's action, then the bar's state.
    void Press(int button);
    CToolTipButton* Button(int id) const;
    int Picture(int id) const;
    const EmulVerifyToolBar& State() const { return *bar_; }
    // Shows the state: pressed player kind, pictures and enabled buttons.
    void UpdateState();

private:
    void AddButton(int id, int picture, const char* tip, int row, int column);
    void SetPicture(int id, int picture);

    EmulVerifyView& view_;
    ControlContext* ctx_;
    std::unique_ptr<EmulVerifyToolBar> bar_;
    std::map<int, CToolTipButton*> buttons_;
    std::map<int, int> pictures_;
};

// The main window's verify view as the tool bar drives it: player kind and
// view changes go to its session, redraw and stock to the window;
// `showSettings` opens the settings; the window stays enabled afterwards,
// since nothing would enable it again.
std::unique_ptr<EmulVerifyView> verify_view_for(verify::IVerifyWindow& window, verify::VerifySession& session,
                                                std::function<void()> showSettings);
// The player settings of that session.
EmulVerifySettings verify_settings_for(verify::VerifySession& session);

}  // namespace emul
