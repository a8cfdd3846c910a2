#pragma once
// "Tool Material Types": the materials of a tool library, each edited as a
// copy until OK. Names are unique by exact case; the list is alphabetical.

#include <string>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"
#include "control/tooling/tool.h"

class CToolLibrary;
class QListWidget;

class CDlgMatlType : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 197;
    static constexpr int kList = 1250, kName = 1251, kHss = 1252, kCarbide = 1253, kMultiplier = 1254, kAdd = 1255,
                         kDelete = 1256;
    static constexpr int kMaxMaterials = 50;
    static constexpr double kMinFactor = 0.01, kMaxFactor = 100.0;

    CDlgMatlType(CToolLibrary& library, QWidget* parent = nullptr, ControlContext* context = ctl_get_context());

    const std::vector<ToolMaterial>& Entries() const { return entries_; }
    int Shown() const { return shown_; }
    // Next number at the end of the name until no entry has it.
    std::string MakeUniqueName(const std::string& name) const;
    // Reads and checks the shown entry; false (and the focus on the field)
    // when refused.
    bool CommitShown();
    void Add();
    void Delete();

public slots:
    void accept() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    std::string DialogSection() const override { return "DlgToolMatrlTypeMill"; }
    std::vector<int> TranslatedControls() const override {
        return {1686, kAdd, kDelete, 1687, 1688, kHss, kCarbide, 1689, 1, 2};
    }

private:
    void FillList();
    void Show(int row);
    void UpdateButtons();
    void OnSelectionChanged(int row);
    bool NameTaken(const std::string& name, int except) const;

    CToolLibrary& library_;
    QListWidget* list_ = nullptr;
    std::vector<ToolMaterial> entries_;
    int shown_ = -1;
    bool filling_ = false;
};
