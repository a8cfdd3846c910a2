#pragma once
// The lathe build of the extended jog panel: Z and X only. The buttons of a
// third axis pair (1073, 1074) are never shown; the step, speed and axis
// buttons hide in hand-wheel mode and come back with the keypad, as on the
// mill.

#include "control/panels/jog_panel/dlg_jog_ex.h"

namespace lathe {

inline constexpr int kUnusedJogArrows[] = {1073, 1074};
// What hand-wheel mode hides: the speeds, the steps and the Z and X arrows.
inline constexpr int kWheelHiddenControls[] = {1067, 1068, 1069, 1058, 1059, 1060, 1071, 1075, 1078, 1080, 1082};

class CLatheDlgJogEx : public CDlgJogEx {
    Q_OBJECT
public:
    CLatheDlgJogEx(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent = nullptr,
                   CJogMonitor* monitor = nullptr);

    void SelectJogStyle(int style) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void HideUnusedArrows();
};

// Makes the jog bar's panel the lathe build (start-up).
void install_lathe_jog_panel();

}  // namespace lathe
