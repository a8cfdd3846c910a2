#pragma once
// The lathe builds of the operator's set-up dialogs: the shared dialogs with
// the lathe's two axes, Z first and X second, their texts from the lathe's
// language-file sections, and the controls a lathe does not have left out.

#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "control/panels/setup_dialogs/dlg_soft_limits.h"
#include "control/panels/setup_dialogs/dlg_spindle.h"

class CControl;

namespace lathe {

class CLatheDlgGoto : public CDlgGoto {
    Q_OBJECT
public:
    using CDlgGoto::CDlgGoto;

protected:
    std::string DialogSection() const override { return "DlgGotoLathe"; }
    std::vector<int> TranslatedControls() const override;
};

class CLatheDlgSetPosition : public CDlgSetPosition {
    Q_OBJECT
public:
    using CDlgSetPosition::CDlgSetPosition;

protected:
    std::string DialogSection() const override { return "DlgSetPositionLathe"; }
    std::vector<int> TranslatedControls() const override;
};

class CLatheDlgSetBacklash : public CDlgSetBacklash {
    Q_OBJECT
public:
    using CDlgSetBacklash::CDlgSetBacklash;

protected:
    std::string DialogSection() const override { return "DlgSetBacklashLathe"; }
    std::vector<int> TranslatedControls() const override;
};

class CLatheDlgSoftLimits : public CDlgSoftLimits {
    Q_OBJECT
public:
    using CDlgSoftLimits::CDlgSoftLimits;

protected:
    std::string DialogSection() const override { return "DlgSetupSoftLimitsLathe"; }
    std::vector<int> TranslatedControls() const override;
};

// No direction, disable or fault controls: a lathe spindle has none of them.
class CLatheDlgSpindle : public CDlgSpindle {
    Q_OBJECT
public:
    explicit CLatheDlgSpindle(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

protected:
    void OnInitDialog() override;
    std::string DialogSection() const override { return "DlgSetupSpindleLathe"; }
    std::vector<int> TranslatedControls() const override;
};

// Offsets of Z and X, one plane preview (Z across, X up); Current Pos takes
// off the tool's offsets on both axes, and Make Active stays available.
class CLatheDlgSetupCS : public CDlgSetupCS {
    Q_OBJECT
public:
    static constexpr int kLabelZ = 1758, kLabelX = 1759;
    explicit CLatheDlgSetupCS(ControlContext* context, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetupCoordSysLathe"; }
    std::vector<int> TranslatedControls() const override;

private:
    void TakeCurrentPosition();
};

// The commands behind the frame's set-up items, on the lathe builds.
int lathe_goto_command(QWidget* parent, ControlContext* ctx);
int lathe_set_position_command(QWidget* parent, ControlContext* ctx);
int lathe_backlash_command(QWidget* parent, ControlContext* ctx);
int lathe_soft_limits_command(QWidget* parent, ControlContext* ctx);
int lathe_coord_systems_command(QWidget* parent, ControlContext* ctx, CControl* control);
int lathe_spindle_dialog(ControlContext* ctx, QWidget* parent);

// Installs them over the shared ones, and the turret's wording of the
// unconfigured-changer warning (start-up).
void install_lathe_setup_commands();

}  // namespace lathe
