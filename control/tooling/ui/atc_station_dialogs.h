#pragma once
// The station dialogs: 181 "Configure ATC" (which tool sits in which
// station, which station's tool is in the spindle), 183 "Select Tool For
// Station" and 182 "Waiting..." (until the air is back or the spindle
// stops). Stations and tools are shown with the station picture.

#include <QIcon>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class CStationListbox;

// The station picture with the tool's number (0: an empty station).
QIcon station_icon(int tool);
// The tools the library puts in the station: an empty item, then each
// defined tool whose station is station + 1 (item data: the tool).
void fill_station_tools(QComboBox* combo, int station, int selectedTool);

class CDlgATCCfg : public CDlgBase {
public:
    static constexpr int kTemplateId = 181;
    CDlgATCCfg(std::vector<int> stationTools, int currentStation, bool noColletSensor, QWidget* parent = nullptr);

    std::vector<int> stationTools;
    int currentStation;  // 0-based, -1 none (1-based inside the dialog)

    void accept() override;
    void SelectStation(int station);
    void ChooseTool(int comboIndex);
    void DeclareEmpty();
    void DeclareInSpindle();
    QCheckBox* InSpindleBox() const { return inSpindle_; }
    QCheckBox* NoToolBox() const { return noTool_; }

protected:
    std::string DialogSection() const override { return "DlgConfigATC"; }
    std::vector<int> TranslatedControls() const override {
        return {1384, 1386, 1383, 4000, 1725, 1721, 1722, 1723, 1724, 1, 2};
    }

private:
    void UpdateEnables();
    void Highlight();
    int Selected() const;

    bool noSensor_;
    CStationListbox* list_ = nullptr;
    QComboBox* combo_ = nullptr;
    QCheckBox* inSpindle_ = nullptr;
    QCheckBox* noTool_ = nullptr;
};

class CDlgATCStationTool : public CDlgBase {
public:
    static constexpr int kTemplateId = 183;
    CDlgATCStationTool(int station, int tool, QWidget* parent = nullptr);
    void accept() override;
    int station;
    int tool;

protected:
    std::string DialogSection() const override { return "Select Tool For Station"; }
    std::vector<int> TranslatedControls() const override { return {1750, 1762, 1, 2}; }

private:
    QComboBox* combo_ = nullptr;
};

class CDlgATCWait : public CDlgBase {
public:
    static constexpr int kTemplateId = 182;
    static constexpr int kTimerId = 289;
    CDlgATCWait(const std::string& text, int kind, QWidget* parent = nullptr);
    // True when the wait is over (kind 0 air back, 1 spindle stopped).
    bool Met() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int kind_;
    int timer_ = 0;
};
