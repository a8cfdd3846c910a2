#pragma once
// The jog settings dialog: the panel's three jog speeds and three step
// sizes as fields that take expressions and show lengths in millimetres in
// metric mode. On a machine with a fourth axis each value also shows what it
// means for the rotary axis.

#include <array>
#include <functional>

#include "control/panels/dialogs/dlg_base.h"

class CDlgJog;
class QLineEdit;

enum JogSetControl : int {
    IDC_JOGSET_SLOW = 1168,
    IDC_JOGSET_MEDIUM = 1171,
    IDC_JOGSET_FAST = 1172,
    IDC_JOGSET_STEP_A = 1057,
    IDC_JOGSET_STEP_B = 1065,
    IDC_JOGSET_STEP_C = 1066,
};

class CDlgJogSet : public CDlgBase {
    Q_OBJECT
public:
    // Speeds in inch per minute and steps in inch; `maxJogDist` from [JogSettings].
    CDlgJogSet(ControlContext* ctx, const std::array<double, 3>& speeds, const std::array<double, 3>& steps,
               double maxJogDist, QWidget* parent = nullptr, int templateId = 176);

    std::array<double, 3> speeds;
    std::array<double, 3> steps;

    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;
    QLineEdit* Edit(int id) const;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgJogSet"; }
    std::vector<int> TranslatedControls() const override;

    ControlContext* ctx_;
    double maxJogDist_;
    class QGridLayout* grid_ = nullptr;
};

// With a fourth axis: under each value a read-only copy times 25, the same
// value for the rotary axis, refreshed as the operator types.
class CDlgJogSet4Ax : public CDlgJogSet {
    Q_OBJECT
public:
    static constexpr double kRotaryFactor = 25.0;

    CDlgJogSet4Ax(ControlContext* ctx, const std::array<double, 3>& speeds, const std::array<double, 3>& steps,
                  double maxJogDist, QWidget* parent = nullptr);

    // The copy under field `id`.
    QString CopyText(int id) const;

protected:
    bool OnControlCommand(int id, unsigned notification) override;
    void OnInitDialog() override;

private:
    void RefreshCopy(int id);
};

// Runs the dialog for the panel's values (the four-axis one on machines
// with more than three axes). On OK the values go to [JogSettings] and into
// the panel: 1; Cancel: 0. `runModal` stands in for exec (tests).
int run_jog_settings_dialog(CDlgJog* panel, const std::function<int(CDlgJogSet&)>& runModal = {});
