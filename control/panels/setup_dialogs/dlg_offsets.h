#pragma once
// The tool offsets 1 to 199. Offsets are plain numbers, never converted
// between inch and metric; the unit switch only decides whether they are
// shown and entered as they are (INCH) or times 25.4 (MM), and it lasts for
// the program run. Edits are held per row and reach the table on OK.

#include <optional>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"

class QListWidget;

class CDlgOffsets : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 178;
    static constexpr int kList = 1173, kValueField = 1175, kCurrentZ = 1156, kInch = 1364, kMm = 1365;
    static constexpr int kRows = 199;
    static constexpr int kHelpIndex = 13;

    explicit CDlgOffsets(QWidget* parent = nullptr, ControlContext* context = ctl_get_context());
    // 1 on OK (state bit 0x10 set when an offset changed), 0 on Cancel.
    int RunModal(ControlContext* ctx);

    // The value row `row` shows (stored units): its edit, else the table's.
    double RowValue(int row) const;
    // The text of a row as the list draws it.
    QString RowText(int row) const;
    int modified = 0;
    // The unit switch of the whole program run (true: MM).
    static bool& MmSelected();

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgSetupOffsets"; }
    std::vector<int> TranslatedControls() const override;

private:
    void StoreCurrentRow();
    void SelectRow(int row);
    void SwitchUnit(bool mm);
    void TakeCurrentZ();
    void FocusValue();

    QListWidget* list_ = nullptr;
    std::vector<std::optional<double>> edits_ = std::vector<std::optional<double>>(kRows);
    int current_ = 0;
    double value_ = 0;  // stored units
    int radio_ = 0;
};

int offsets_command(QWidget* parent, ControlContext* ctx);
