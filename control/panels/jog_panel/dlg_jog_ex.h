#pragma once
// The extended jog panel: the jog panel with the three jog speeds shown as
// values and two grids that show the step and speed choices as a row each.

#include "control/panels/jog_panel/dlg_jog.h"

class CVSFlexGrid;

enum JogPanelExControl : int {
    IDC_JOG_SLOW_VALUE = 1061,
    IDC_JOG_MEDIUM_VALUE = 1076,
    IDC_JOG_FAST_VALUE = 1077,
    IDC_JOG_STEP_GRID = 1662,
    IDC_JOG_SPEED_GRID = 1663,
    IDC_JOG_STEP_GRID_LABEL = 1666,
    IDC_JOG_SPEED_GRID_LABEL = 1667,
};

class CDlgJogEx : public CDlgJog {
    Q_OBJECT
public:
    CDlgJogEx(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent = nullptr,
              CJogMonitor* monitor = nullptr);

    void SelectStepMode(int mode, bool focus) override;
    void SelectJogStyle(int style) override;
    void SelectSpeed(int index) override;

    CVSFlexGrid* StepGrid() const { return stepGrid_; }
    CVSFlexGrid* SpeedGrid() const { return speedGrid_; }
    // The column shown as chosen (-1 none).
    int StepColumn() const { return stepColumn_; }
    int SpeedColumn() const { return speedColumn_; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgJogControl"; }
    std::vector<int> TranslatedControls() const override;

private:
    CVSFlexGrid* MakeGrid(int id, int columns, int row);
    void MarkColumn(CVSFlexGrid* grid, int column);

    CVSFlexGrid* stepGrid_ = nullptr;
    CVSFlexGrid* speedGrid_ = nullptr;
    int stepColumn_ = -1;
    int speedColumn_ = -1;
    std::array<double, 3> speedValues_{};
};
