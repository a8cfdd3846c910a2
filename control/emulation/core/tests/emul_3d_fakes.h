/*
 * Implements the two interfaces that the tool bars drive and logs the calls as short texts in the
 * order they arrive. Tests compare the whole log or clear it between steps. The fakes also keep a
 * little state, the click mode in one and the player type and level in the other, so that a tool
 * bar reading it back sees the effect of its own earlier calls.
 */
#pragma once
// Recording fakes of the 3D control and the verify view: each call is
// written down, so tests compare what the tool bars asked for.

#include <string>
#include <vector>

#include "control/emulation/core/emul_3d_tools.h"

namespace emul_test {

class Recording3D : public emul::Emul3DControl {
public:
    short On3DMouseMessage(int message, int, int, int) override {
        calls.push_back("4:" + std::to_string(message));
        return 0;
    }
    void SetNextClick(short mode) override {
        calls.push_back("5:" + std::to_string(mode));
        click = mode;
    }
    short Escape() override {
        calls.push_back("6");
        click = 0;
        return 0;
    }
    void On3DVScroll(int code, int) override { calls.push_back("8:" + std::to_string(code)); }
    void RenderView() override { calls.push_back("31"); }
    // The query is logged too, so an expected list must contain a "39" for each time the mode is
    // asked.
    short GetNextClick() override {
        calls.push_back("39");
        return click;
    }
    void SetCameraPos(const emul::EmulCamera& camera) override {
        calls.push_back("47");
        sent = camera;
    }
    // Changes only the angle, to a value unlike the one the tests expect to be sent, so a saved
    // camera can be told from the restored one.
    void GetCameraPos(emul::EmulCamera& camera) override {
        calls.push_back("50");
        camera.angle = 45.0f;
    }
    std::vector<std::string> calls;
    short click = 0;
    emul::EmulCamera sent;
};

// Holds the player settings as the verify session does: the player kind
// follows SetPlayerType.
class RecordingVerify : public emul::EmulVerifyView {
public:
    void SetPlayerType(int type) override {
        calls.push_back("player " + std::to_string(type));
        playerType = type;
    }
    // Factors go into their own list as numbers, to be compared as doubles; they do not show up in
    // `calls`.
    void Zoom(double factor) override { zooms.push_back(factor); }
    void ChangeAngles(double tilt, double rotation) override {
        calls.push_back("angles " + std::to_string(int(tilt)) + " " + std::to_string(int(rotation)));
    }
    void Redraw(bool start) override { calls.push_back(start ? "redraw" : "stop"); }
    void ResetStock() override { calls.push_back("reset"); }
    void ShowSettings() override { calls.push_back("settings"); }
    // The callbacks hold `this`, so the fake must stay in place and outlive the tool bar that uses
    // them. The player type has only a reader here; it changes through SetPlayerType.
    emul::EmulVerifySettings Settings() {
        return {[this] { return playerType; }, [this] { return level; }, [this](int l) { level = l; }};
    }
    std::vector<std::string> calls;
    std::vector<double> zooms;
    int playerType = 2, level = 0;
};

}  // namespace emul_test
