#pragma once
// The dialog base as the tool library's dialogs build it: no machine control
// behind the fields, millimetres when the library's units say so, fixed
// decimals (4 for lengths, 3 in millimetres, 2 for angles), and texts
// translated by the client's frame window on request.

#include <cstdint>
#include <set>

#include "control/panels/dialogs/dlg_base.h"

namespace turnkit_ui {

// The data words of the translation request of each dialog.
inline constexpr ui::WParam kTranslateSetupDialog = 32868;
inline constexpr ui::WParam kTranslateMaterialDialog = 32869;
// The help command, handed to the client's frame window.
inline constexpr int kHelpCommand = 57670;

class TurnkitDialogBase : public CDlgBase {
    Q_OBJECT
public:
    TurnkitDialogBase(int templateId, std::int32_t clientWindow, bool unitsInch, QWidget* parent = nullptr);

    int GetPrecision(int id) override;
    int OnCommand(ui::WParam command, ui::LParam param) override;
    std::int32_t ClientWindow() const { return clientWindow_; }
    bool UnitsInch() const { return unitsInch_; }

protected:
    bool Metric() const override { return !unitsInch_; }
    // Fields shown with the angle decimals.
    void SetAngleFields(std::set<int> ids) { angleFields_ = std::move(ids); }
    // DDX_Field that refuses the exchange at a field whose entry is not a
    // valid expression (the base reports the error and goes on), so that the
    // operator can correct it before anything is applied.
    void ExchangeField(DataExchange& dx, int id, double& value);
    // Asks the client's frame window to translate this dialog in place; a
    // client that does not answer leaves the English texts.
    void RequestTranslation(ui::WParam which);

private:
    std::int32_t clientWindow_;
    bool unitsInch_;
    std::set<int> angleFields_;
};

}  // namespace turnkit_ui
