/*
 * Turns button presses into calls on the 3D control and the verify view, and works out how the
 * buttons should look. The click modes keep only the pressed button and ask the control for its
 * current mode. The verify bar stores no player state: it reads type and speed through callbacks
 * at each use, so changes made elsewhere show at once.
 */
#include "control/emulation/core/emul_3d_tools.h"

#include <algorithm>

namespace emul {

void EmulCameraKeeper::RestoreCameraPos(std::uintptr_t window) {
    // The control learns the window from the record, so it is set before the call. Until a first
    // save, the record holds the default camera.
    m_camera.window = window;
    control_.SetCameraPos(m_camera);
}

void EmulCameraKeeper::SaveCameraPos(std::uintptr_t window) {
    m_camera.window = window;
    control_.GetCameraPos(m_camera);
}

void Emul3DClickModes::ToggleClickMode(short mode, bool sendToolAllowed) {
    // Cleared first, so every early return leaves no button pressed. The comparison below must
    // therefore ask the control for its mode.
    pressed_ = 0;
    if (mode == 0) {
        control_.Escape();
        return;
    }
    if (std::find(kModes.begin(), kModes.end(), mode) == kModes.end()) return;
    if ((mode == 11 || mode == 12) && !sendToolAllowed) return;
    if (control_.GetNextClick() == mode) {
        control_.Escape();
        return;
    }
    control_.SetNextClick(mode);
    pressed_ = mode;
}

// 0 stands for no mode, so it never counts as pressed.
bool Emul3DClickModes::Pressed(short mode) const { return mode != 0 && pressed_ == mode; }

void EmulVerifyToolBar::Press(int button, bool runActive, bool verifyOnly) {
    // Speed may change when idle or during a verification, but not during another run.
    const bool speedAllowed = !runActive || verifyOnly;
    switch (button) {
    case SOLID: view_.SetPlayerType(1); break;
    case CENTRE_LINE: view_.SetPlayerType(2); break;
    case SLOWER:
        if (speedAllowed) SetSpeedLevel(std::max(0, SpeedLevel() - 1));
        break;
    case FASTER:
        if (speedAllowed) SetSpeedLevel(std::min(kTopLevel, SpeedLevel() + 1));
        break;
    case ZOOM_OUT: view_.Zoom(kZoomOut); break;
    case ZOOM_IN: view_.Zoom(kZoomIn); break;
    case ROTATE_CW: view_.ChangeAngles(0, 5); break;
    case ROTATE_CCW: view_.ChangeAngles(0, -5); break;
    case TILT_DOWN: view_.ChangeAngles(5, 0); break;
    case TILT_UP: view_.ChangeAngles(-5, 0); break;
    case REDRAW: view_.Redraw(true); break;
    case STOP_REDRAW: view_.Redraw(false); break;
    case RESET: view_.ResetStock(); break;
    case SETTINGS:
        if (!runActive) view_.ShowSettings();
        break;
    default: break;
    }
}

void EmulVerifyToolBar::SetSpeedLevel(int level) {
    // At a limit the clamped level equals the current one, as with FASTER at 12, so the setter
    // isn't called.
    if (level != SpeedLevel() && settings_.setSpeedLevel) settings_.setSpeedLevel(level);
}

bool EmulVerifyToolBar::Enabled(int button) const {
    switch (button) {
    case SLOWER: return SpeedLevel() > 0;
    case FASTER: return SpeedLevel() <= 11;
    case ZOOM_OUT:
    case ZOOM_IN: return PlayerType() != 1;
    default: return true;
    }
}

// The limits match Enabled(): SLOWER changes its picture at level 0, FASTER at 12, and both zooms
// in solid view. 0 means the button has no picture that depends on state.
int EmulVerifyToolBar::Picture(int button) const {
    const bool solid = PlayerType() == 1;
    const int level = SpeedLevel();
    switch (button) {
    case SLOWER: return level == 0 ? 697 : 683;
    case FASTER: return level > 11 ? 698 : 684;
    case ZOOM_OUT: return solid ? 695 : 685;
    case ZOOM_IN: return solid ? 696 : 686;
    default: return 0;
    }
}

}  // namespace emul
