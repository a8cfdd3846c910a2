#pragma once
// The work coordinate systems: each user system's offsets (and the G92 work
// shift as "Work CS"), copy and paste, the present place, zero, which system
// is active, and the top and side views in which the systems are dragged.
// Everything is a working copy: nothing reaches the context before the
// dialog ends, and Cancel discards it all.

#include <array>
#include <functional>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class CBtnCSXY;
class CBtnCSZ;
class CBtnCSLabel;
class CControl;
class QListWidget;

class CDlgSetupCS : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 172;
    static constexpr int kList = 1157, kFieldX = 1134, kCurrentPos = 1109, kZero = 1110, kMakeActive = 1106,
                         kCopy = 1104, kPaste = 1105, kApply = 1107, kGotoOffset = 1108, kTopView = 1148,
                         kSideView = 1158, kRulerX = 1150, kRulerY = 1149, kRulerZ = 1152;
    static constexpr int kHelpIndex = 12;
    using Values = std::array<double, 4>;

    CDlgSetupCS(ControlContext* context, QWidget* parent = nullptr);

    // The working copy: user systems 0..count-1, then the G92 work shift.
    std::vector<Values> records;
    int active = 0;  // count: the work shift

    int UserSystemCount() const { return static_cast<int>(records.size()) - 1; }
    const Values& Record(int i) const { return records[static_cast<size_t>(i)]; }
    int SelectedRow() const { return selected_; }
    double TravelZ() const;
    void SelectCoordSys(int row);
    // The top view's drag: X and Y of the selected record, shown at once.
    void SetDraggedXY(double x, double y);
    CBtnCSXY* TopView() const { return top_; }

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetupCoordSysMill"; }
    std::vector<int> TranslatedControls() const override;

private:
    void Refresh();
    void FillList();
    void SetRulers();
    void MarkActive();
    void TakeCurrentPosition();
    double Travel(int axis) const;
    int Axes() const;

    QListWidget* list_ = nullptr;
    CBtnCSXY* top_ = nullptr;
    CBtnCSZ* side_ = nullptr;
    CBtnCSLabel* rulers_[3] = {};
    int selected_ = -1;
    Values clipboard_{};
    bool clipboardValid_ = false;
};

// The Coord. Systems command: the dialog over the context's work offsets;
// anything but Cancel writes them back and activates the chosen system;
// Goto Offset then runs the goto dialog at the machine offset.
int coord_systems_command(QWidget* parent, ControlContext* ctx, CControl* control);
// The same steps around a given build of the dialog; `goToOffset` runs
// after Goto Offset.
int run_coord_systems(CDlgSetupCS& dialog, ControlContext* ctx, CControl* control,
                      const std::function<void()>& goToOffset);
