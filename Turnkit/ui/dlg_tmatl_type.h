#pragma once
// CDlgTMatlType: the "Tool Material Types" dialog (1544). It edits copies
// of the library's materials in a sorted list and writes them back to the
// library only on OK. Tools name their material, so OK also renames the
// material of each tool whose material was renamed.

#include <memory>
#include <string>
#include <vector>

#include "Turnkit/setup_dialog.h"
#include "Turnkit/ui/turnkit_dialog_base.h"

class QListWidget;

namespace turnkit_ui {

class CDlgTMatlType : public TurnkitDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1544;
    static constexpr int kMaxMaterials = 50;
    enum : int {
        kList = 1250,
        kName = 1251,
        kHss = 1252,
        kCarbide = 1253,
        kMultiplier = 1254,
        kAdd = 1255,
        kDelete = 1256,
    };

    // `client` is the frame window that translates the dialog.
    CDlgTMatlType(std::shared_ptr<turnkit::ITToolLibrary> library, std::int32_t client, bool unitsInch,
                  QWidget* parent = nullptr);

    // The entries as the list shows them (tests and the set-up dialog).
    std::vector<std::string> Names() const;
    // The name that the material a tool calls `reference` has now; `reference`
    // itself when that material kept its name, was deleted or never existed.
    std::string RenamedReference(const std::string& reference) const;
    void accept() override;
    double GetMaxValue(int id) override;
    double GetMinValue(int id) override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnControlCommand(int id, unsigned notification) override;

private:
    // A material as edited, with the place among the library's materials of
    // the one it started as (-1 for an added one), which its tools refer to.
    struct Entry : turnkit::MaterialEntry {
        int origin = -1;
    };

    void Fill();
    void SelectEntry(int index);
    void OnSelectionChanged();
    void OnAdd();
    void OnDelete();
    void UpdateButtons();
    void FocusName();
    // The current entry's values refused (an empty or a duplicate name) or
    // taken over, re-sorted under the new name.
    bool ValidateCurrent();
    bool RefuseName(const std::string& message);
    void InsertSorted(Entry entry);
    void CarryRenamesToTools();

    std::shared_ptr<turnkit::ITToolLibrary> library_;
    std::vector<Entry> entries_;       // in list order
    std::vector<std::string> loaded_;  // the library's material names when opened, in library order
    QListWidget* list_ = nullptr;
    int current_ = -1;  // the entry shown in the fields
    std::string name_;
    int category_ = 0;
    double multiplier_ = 1.0;
    bool selecting_ = false;
};

}  // namespace turnkit_ui
