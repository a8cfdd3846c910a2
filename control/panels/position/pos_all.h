#pragma once
// The all-positions table: one row per axis with the columns "Absolute",
// "Relative", "Machine" and "Dist to go" under a row of titles.

#include <QWidget>
#include <string>

#include "control/panels/docking/dock_float.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "control/panels/position/pos_texts.h"

inline constexpr int IDC_POSITIONS_GRID = 1769;

class CWndPosAll : public QWidget {
    Q_OBJECT
public:
    CWndPosAll(int axisCount, QWidget* parent = nullptr);

    void FitGrid();
    void SetAxisRow(int axis, const std::array<std::string, kPosColumns>& texts);
    // On the user-interface thread: the rows the update thread formatted.
    void ApplyRows(const TableUpdate& rows);
    // Sends the table's texts to the emulated control's screen; 0.
    int OnPositionsText(QObject* emulationScreen);
    // The 256-byte block of the table's texts (12 characters per cell at most).
    PositionsBlock PositionsTextBlock() const;
    CVSFlexGrid& Grid() { return *grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void InitGrid();

    CVSFlexGrid* grid_;
    int axisCount_;
    QObject* emulation_ = nullptr;
};

// The bar hosting the table.
class CPosBar : public CDockFloat {
    Q_OBJECT
public:
    explicit CPosBar(QMainWindow* frame) : CDockFloat(frame) {}
    int CreateInFrame(int axisCount);
    CWndPosAll* Table() const { return table_; }

private:
    CWndPosAll* table_ = nullptr;
};
