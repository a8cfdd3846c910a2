#pragma once
// The lathe's turret configuration (181 "Configure Turret", section
// "DlgConfigATC") and its station-tool choice ("Select Tool For Station"):
// which tool of the lathe tool library sits in which station. The turret
// indexes itself, so the station at the tool point is not chosen here: it
// stays the one the dialog was opened with.

#include <string>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QComboBox;
class QListWidget;
struct ControlContext;

namespace lathe {

// An empty item, then every defined tool of the lathe library whose station
// is `station` (0-based), the given tool selected; item data: the tool.
void fill_lathe_station_tools(QComboBox* combo, ControlContext* ctx, int station, int selectedTool);

class CDlgConfigureTurret : public CDlgBase {
public:
    static constexpr int kTemplateId = 181;
    static constexpr int kStationListId = 1382, kToolId = 1385;
    // `current`: 0-based, -1 none.
    CDlgConfigureTurret(ControlContext* ctx, std::vector<int> stationTools, int current, QWidget* parent = nullptr);

    std::vector<int> stationTools;
    const int currentStation;

    void SelectStation(int station);
    void ChooseTool(int comboIndex);
    QComboBox* ToolBox() const { return combo_; }
    QListWidget* StationList() const { return list_; }

protected:
    std::string DialogSection() const override { return "DlgConfigATC"; }
    std::vector<int> TranslatedControls() const override { return {1725, 1721, 1, 2}; }

private:
    ControlContext* ctx_;
    QListWidget* list_ = nullptr;
    QComboBox* combo_ = nullptr;
};

class CDlgTurretStationTool : public CDlgBase {
public:
    static constexpr int kTemplateId = 183;
    CDlgTurretStationTool(ControlContext* ctx, int station, int tool, QWidget* parent = nullptr);
    void accept() override;
    int station;
    int tool;

protected:
    std::string DialogSection() const override { return "Select Tool For Station"; }
    std::vector<int> TranslatedControls() const override { return {1750, 1762, 1, 2}; }

private:
    QComboBox* combo_ = nullptr;
};

// Runs 181 for the context's turret: OK stores the station tools, keeps the
// current station (none when it was not a valid one), makes that station's
// tool current (0 with none), refreshes the frame and the tool offset and
// marks the configuration verified. 1 when the operator confirmed.
int configure_lathe_turret(ControlContext* ctx);
// Makes the turrets' Configure and station-tool choice use these dialogs.
void install_turret_configuration();

}  // namespace lathe
