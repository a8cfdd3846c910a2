#pragma once
// The run settings dialog: eight check boxes, one per run-mode switch of the
// context's run flags. The dialog only holds the boxes' states; the command
// that opens it reads them from the flags and writes them back on OK.

#include <array>
#include <cstdint>

#include "control/panels/dialogs/dlg_base.h"

// One box: its control, caption, the run flag it shows, and whether a tick
// means the flag is clear (the arc-centre mode is shown from the operator's
// side: "incremental" is the absence of the absolute flag).
struct RunSetBox {
    int controlId;
    const char* caption;
    uint32_t flag;
    bool inverted;
};

class CDlgRunSet : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 147;
    static constexpr int kOptionsGroupId = 1744;
    static constexpr int kHelpIndex = 4;
    static constexpr int kBoxCount = 8;
    static const std::array<RunSetBox, kBoxCount>& Boxes();

    explicit CDlgRunSet(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    // The boxes' states (0 or 1), in the order of Boxes(); all 0 at first.
    std::array<int, kBoxCount> checked{};

protected:
    void DoDataExchange(DataExchange& dx) override;
    std::string DialogSection() const override { return "DlgRunSet"; }
    std::vector<int> TranslatedControls() const override;
};

// The boxes' states as the run flags `flags` give them.
void run_set_from_flags(CDlgRunSet& dialog, uint32_t flags);
// Writes the boxes back into the context's run flags, one flag at a time
// through ctl_set_run_flags (so the back-end may veto each), in the order
// the run machinery has always applied them.
void run_set_apply(const CDlgRunSet& dialog, ControlContext* ctx);
