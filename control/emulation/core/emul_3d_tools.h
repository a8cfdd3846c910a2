#pragma once
// The emulation's 3D window and its two tool bars without their windows:
// the camera the window starts with, the calls into the 3D simulation
// control by dispatch id, the click modes of the 3D tool bar and the state
// of the verify tool bar. The windows bind these to their buttons; tests
// drive them through recording fakes.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace emul {

// The 3D control's camera record for one render window.
struct EmulCamera {
    std::uintptr_t window = 0;
    float angle = 9.8f, yAngle = -344.0f, distance = 2.0f;
    float targetX = 0.05f, targetY = 1.19f, targetZ = -0.07f;
};

// The 3D control's methods the emulation calls, each for the emulation's
// render window (the handle is the first argument of every call).
class Emul3DControl {
public:
    virtual ~Emul3DControl() = default;
    virtual short On3DMouseMessage(int message, int keys, int x, int y) = 0;  // 4
    virtual void SetNextClick(short mode) = 0;                                // 5
    virtual short Escape() = 0;                                               // 6
    virtual void On3DVScroll(int code, int position) = 0;                     // 8
    virtual void RenderView() = 0;                                            // 31
    virtual short GetNextClick() = 0;                                         // 39
    virtual void SetCameraPos(const EmulCamera& camera) = 0;                  // 47
    virtual void GetCameraPos(EmulCamera& camera) = 0;                        // 50
};

// CEmul3D's camera: restored to and saved from the control.
class EmulCameraKeeper {
public:
    explicit EmulCameraKeeper(Emul3DControl& control) : control_(control) {}
    void RestoreCameraPos(std::uintptr_t window);
    void SaveCameraPos(std::uintptr_t window);
    const EmulCamera& Camera() const { return m_camera; }

private:
    Emul3DControl& control_;
    EmulCamera m_camera;
};

// The five click-mode buttons of the 3D tool bar and whether each shows pressed.
class Emul3DClickModes {
public:
    static constexpr std::array<short, 5> kModes{4, 5, 10, 12, 11};
    explicit Emul3DClickModes(Emul3DControl& control) : control_(control) {}
    // Mode 0 cancels; a mode already set is cancelled; else it is set.
    // Sending the tool (11, 12) needs an idle simulated machine with the
    // spindle off (`sendToolAllowed`).
    void ToggleClickMode(short mode, bool sendToolAllowed = true);
    bool Pressed(short mode) const;

private:
    Emul3DControl& control_;
    short pressed_ = 0;
};

// What the verify tool bar drives of the verify view.
class EmulVerifyView {
public:
    virtual ~EmulVerifyView() = default;
    virtual void SetPlayerType(int type) = 0;  // 1 solid, 2 centre line
    virtual void Zoom(double factor) = 0;
    virtual void ChangeAngles(double tilt, double rotation) = 0;
    virtual void Redraw(bool start) = 0;
    virtual void ResetStock() = 0;
    virtual void ShowSettings() = 0;
};

// The verify view's player settings the bar shows and changes. The verify
// settings and the main window's commands change them too, so the bar reads
// them at every use and keeps no copy.
struct EmulVerifySettings {
    std::function<int()> playerType;  // 1 solid, 2 centre line
    std::function<int()> speedLevel;  // 0..12
    std::function<void(int level)> setSpeedLevel;
};

// The verify tool bar's buttons (dialog 5105) and their state.
class EmulVerifyToolBar {
public:
    enum Button : int {
        SOLID = 1789,
        CENTRE_LINE = 1796,
        SLOWER = 1790,
        FASTER = 1797,
        ZOOM_OUT = 1791,
        ZOOM_IN = 1798,
        ROTATE_CW = 1792,
        ROTATE_CCW = 1799,
        TILT_DOWN = 1793,
        TILT_UP = 1800,
        REDRAW = 1794,
        STOP_REDRAW = 1801,
        RESET = 1795,
        SETTINGS = 1802
    };
    static constexpr double kZoomIn = 1.1, kZoomOut = 1 / 1.1;
    static constexpr int kTopLevel = 12;

    EmulVerifyToolBar(EmulVerifyView& view, EmulVerifySettings settings)
        : view_(view), settings_(std::move(settings)) {}
    // Runs a button's action; speed and settings wait while a run that is
    // not a verification is active (`runActive`, `verifyOnly`).
    void Press(int button, bool runActive = false, bool verifyOnly = false);

    // Solid and the slowest level without settings to read.
    int PlayerType() const { return settings_.playerType ? settings_.playerType() : 1; }
    int SpeedLevel() const { return settings_.speedLevel ? settings_.speedLevel() : 0; }
    bool Enabled(int button) const;
    // The picture a button shows now.
    int Picture(int button) const;

private:
    void SetSpeedLevel(int level);

    EmulVerifyView& view_;
    EmulVerifySettings settings_;
};

}  // namespace emul
