#pragma once
// The soft limits of X, Y and Z (never the fourth axis) and the switch that
// turns them on. Each field stays within the travel on the side the axis
// homes from, and a negative limit never passes the positive one.

#include <array>

#include "control/panels/dialogs/dlg_base.h"

class CDlgSoftLimits : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 185;
    static constexpr int kEnableBox = 1242;
    static constexpr int kNegativeFields[3] = {1024, 1029, 1030};
    static constexpr int kPositiveFields[3] = {1021, 1022, 1023};
    static constexpr int kHelpIndex = 16;

    explicit CDlgSoftLimits(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());
    // The dialog over the context's limits; OK stores them and the switch.
    int RunModal(ControlContext* ctx);

    int enable = 0;
    std::array<double, 3> negative{}, positive{};

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgSetupSoftLimitsMill"; }
    std::vector<int> TranslatedControls() const override;

private:
    int Axes() const;
    // The axis whose negative (or positive) field `id` is, else -1.
    static int AxisOf(const int (&ids)[3], int id);
    double FieldValue(int id);
};

int soft_limits_command(QWidget* parent, ControlContext* ctx);
