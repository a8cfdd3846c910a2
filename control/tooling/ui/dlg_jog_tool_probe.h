#pragma once
// The jog window that captures where the tool touches the tool-height
// sensor: while the sensor is touched only a retracting Z+ jog passes; a
// touch stops the motion and takes the position the card latched.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "control/panels/jog_panel/dlg_jog_modal.h"

class QLabel;

struct ToolSensorLink {
    std::function<bool()> touched;
    std::function<void()> stopMotion;
    std::function<bool()> axesMoving;
    // X, Y, Z and the spindle's turns latched at the touch, none when the
    // latch did not trigger. Null without the card: a touch completes the
    // capture and the values stay as they were.
    std::function<std::optional<std::array<double, 4>>()> latched;
    bool orientation = true;
    // Assigns the card's latch to the sensor and arms (true) or disarms it;
    // null without the card.
    std::function<void(bool armed)> arm;
    // Forgets a capture the latch still holds from an earlier touch, so that
    // only a touch in this jog window counts; null without the card.
    std::function<void()> clearLatch;
};

class CDlgJogToolProbe : public CDlgJogModalBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 5103;
    static constexpr int kCapturedX = 1579, kCapturedY = 1437, kThird = 1438, kThirdLabel = 1582, kSensorPicture = 1581;
    static constexpr uint8_t kZAxis = 0x4;
    static constexpr double kMmPerInch = 25.4;  // captured lengths are in inches

    CDlgJogToolProbe(bool teach, const std::string& title, const std::string& prompt,
                     const std::array<double, 4>& start, ToolSensorLink link, QWidget* parent, ControlContext* ctx);

    uint8_t FilterJog(uint8_t axes, int& continuous, int position) override;
    // One tick of the jog timer's sensor watch (also called by tests).
    void WatchSensor();
    const std::array<double, 4>& Captured() const { return captured_; }
    bool ContinueEnabled() const;

protected:
    void OnInitDialog() override;
    void OnTick() override { WatchSensor(); }

private:
    void ShowCaptured();

    bool teach_;
    std::string title_, prompt_;
    std::array<double, 4> captured_;
    ToolSensorLink link_;
    bool lastTouched_ = false;
    bool captureFailed_ = false;
    bool warning_ = false;
    QLabel* values_ = nullptr;
    QLabel* sensor_ = nullptr;
};
