#pragma once
// The homing dialog: Home, Quick Home (take the present place as home, only
// when that is known to be safe) or Check Home of a homed machine; and the
// Home command that carries the choice out.

#include <string>

#include "control/panels/dialogs/dlg_base.h"

// What the application knows about homing beyond the context.
struct HomingFacts {
    bool quickHomeAllowed = false;  // the last run ended homed (m_bQuickHome)
    bool homingInvalid = false;     // a homing was started and not completed
    std::string model;              // the active configuration's machine model
};

class CDlgRefPt : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 184;
    static constexpr int kHome = 1010, kQuickHome = 1011, kCheckHome = 1012, kWarning = 1750;
    static constexpr int kHelpIndex = 11;
    enum Choice { HOME = 0, QUICK_HOME = 1, CHECK_HOME = 2, OPTIONAL_HOME = 3 };

    CDlgRefPt(const HomingFacts& facts, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    int choice = HOME;

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgMachineHome"; }
    std::vector<int> TranslatedControls() const override;

private:
    HomingFacts facts_;
};

// True on the models whose dialog has no Check Home.
bool model_without_check_home(const std::string& model);

// The Home command: the dialog, then Quick Home on the simulation zeroes the
// axes and marks them homed; any other choice passes the changer's
// clearance check, marks the homing invalid and runs the reference-point
// sequence. 1 when something was done.
int home_command(QWidget* parent, ControlContext* ctx, HomingFacts& facts);
// What the Home command does with a choice (no dialog).
int home_with_choice(ControlContext* ctx, int choice, HomingFacts& facts);
