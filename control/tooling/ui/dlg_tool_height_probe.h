#pragma once
// "Tool Height Sensor Setup": teach where the tool-height sensor is, define
// where each tool touches it, and measure one tool or all of them with the
// measuring command "G131.2". Modeless; only "&Done" writes files.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/tooling/tool_height_probe.h"

class CListTools;
class CToolLibrary;
class QLabel;
class QLineEdit;
class QPushButton;

// What the sensor window asks of the machine.
struct ToolProbeHost {
    std::function<bool()> running;
    std::function<bool()> requireHomed;  // shows its own message
    std::function<int()> currentTool;
    std::function<void(int tool)> startToolChange;  // not awaited
    std::function<void(int tool)> toolChangeAndWait;
    std::function<void(const std::vector<std::string>&)> runLinesAndWait;
    std::function<int()> lastError;  // stop code of the last run
    std::function<bool()> metric;
    // The tools of the automatic changer's stations in station order; none
    // without an automatic changer.
    std::function<std::optional<std::vector<int>>()> stationTools;
    std::function<bool()> sensorTouched;
    std::function<bool()> supportsOrientation;
    std::function<void(bool armed)> armLatch;  // null without the card's latch
    // The jog window: captured X, Y, Z and spindle turns, none on Cancel.
    struct JogRequest {
        bool teach = false;
        std::string title, prompt;
        std::array<double, 4> start{};
    };
    std::function<std::optional<std::array<double, 4>>(const JogRequest&)> jogToSensor;
    // "Define Tool Sensor Offsets": 1584 use offsets, 1583 centre line, 1585 manual, 0 Cancel.
    std::function<int(bool hasOffsets)> offsetPrompt;
};

class CDlgToolHeightProbe : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 5102;
    static constexpr int kInsert = 1571, kTeach = 1568, kGoto = 1574, kOffsets = 1569, kProbe = 1573, kProbeAll = 1572,
                         kNotApplicable = 1587, kNoOffsets = 1588, kSensorPicture = 1581, kSensorX = 1577,
                         kSensorY = 1578, kOffsetX = 1579, kOffsetY = 1437, kAngle = 1438;
    static constexpr int kRefreshMs = 100;  // timer 1122
    static constexpr int kOffsetsChoice = 1584, kCenterlineChoice = 1583, kManualChoice = 1585;

    CDlgToolHeightProbe(std::shared_ptr<CToolLibrary> library, std::string libraryPath, CToolHeightProbe& sensor,
                        ToolProbeHost host, QWidget* parent = nullptr);
    ~CDlgToolHeightProbe() override;

    // The list's entry height for a list `height` pixels high: whole
    // entries of about 60 pixels.
    static int EntryHeightFor(int height);

    int SelectedTool() const { return selected_; }
    bool Changed() const { return changed_; }
    CListTools* List() const { return list_; }
    void SelectTool(int tool);
    void RefreshToolControls();
    void Tick();  // one refresh tick (also called by tests)

    void InsertTool();
    void GotoSensor();
    void TeachSensor();
    void DefineOffsets();
    void ProbeSelectedTool();
    void ProbeAllTools();
    void Done();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool EnsureToolInserted(bool ask);
    void DefineOffsetsManually();
    bool RunOk() const;
    bool Ask(const std::string& text) const;
    void Tell(const std::string& text) const;
    void EnableAll(bool on);
    double Unit() const;  // inches to the display unit
    void ShowSensorPosition();
    QPushButton* Button(int id) const;

    std::shared_ptr<CToolLibrary> library_;
    std::string libraryPath_;
    CToolHeightProbe& sensor_;
    ToolProbeHost host_;
    double sensorX_ = 0, sensorY_ = 0, sensorZ_ = 0;
    bool sensorDefined_ = false;
    int selected_ = -1;
    bool changed_ = false;
    bool controlsRunning_ = false;
    bool lastTouched_ = false;
    int timer_ = 0;
    CListTools* list_ = nullptr;
    QLabel* sensorState_ = nullptr;
};
