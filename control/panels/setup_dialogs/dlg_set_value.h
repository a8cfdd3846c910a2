#pragma once
// The dialogs that edit one value per axis: Goto Position, Set Position and
// Setup Backlash share this base. Values are in internal units; the fields
// show them in the operator's units (the fourth axis in degrees). On a
// machine with fewer than four axes the fourth row is gone and the dialog
// one row shorter.

#include <array>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QGridLayout;
class QHBoxLayout;

class CDlgSetValue : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kFirstField = 1021;
    CDlgSetValue(int templateId, QWidget* parent, ControlContext* context);

    std::array<double, 4> values{};
    std::string caption;  // replaces the caption when not empty
    int feedUnits = 0;    // the axis unit labels show feed units

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    // Four-axis machines translate the axis labels as well.
    std::vector<int> AxisLabelIds() const;
    int AxisCount() const;

    QGridLayout* rows_ = nullptr;     // the axis rows, then the derived dialog's own
    QHBoxLayout* buttons_ = nullptr;  // the dialog's buttons
};

// Goto Position: the values are the target less the machine offset.
class CDlgGoto : public CDlgSetValue {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 173;
    static constexpr int kFeedField = 1134;
    static constexpr int kRapidButton = 1159;
    static constexpr double kMinFeed = 0.01, kMaxFeed = 300.0;
    explicit CDlgGoto(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    // The dialog over `position` (machine coordinates), or over the present
    // place when none; runs the move on GO. 0 when cancelled.
    int RunModal(ControlContext* ctx, const double* position);

    double feed = 0;  // internal units per minute
    int rapid = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgGotoMill"; }
    std::vector<int> TranslatedControls() const override;
};

class CDlgSetPosition : public CDlgSetValue {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 148;
    explicit CDlgSetPosition(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());
    // Declares the present place to read the entered values; always 0.
    int RunModal(ControlContext* ctx);

protected:
    std::string DialogSection() const override { return "DlgSetPositionMill"; }
    std::vector<int> TranslatedControls() const override;
};

class CDlgSetBacklash : public CDlgSetValue {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 177;
    static constexpr int kFeedField = 1134;
    static constexpr int kHelpIndex = 15;
    explicit CDlgSetBacklash(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());
    // 1 when distances and feed were stored, 0 when cancelled or refused.
    int RunModal(ControlContext* ctx);

    double feed = 0;
    double minFeed = 1.0, maxFeed = 20.0, minDist = 0.0, maxDist = 0.1;

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgSetBacklashMill"; }
    std::vector<int> TranslatedControls() const override;
};

// Message 2107 before the backlash dialog on a homed machine (not on the
// networked controller); then the dialog. The dialog's result.
int backlash_command(QWidget* parent, ControlContext* ctx);
// That message alone: false when the operator declined.
bool backlash_may_start(ControlContext* ctx);
// Set Position after the changer guard.
int set_position_command(QWidget* parent, ControlContext* ctx);
// ctl_set_position and, when it took, every axis republished.
bool apply_position(ControlContext* ctx, const double values[4]);
