#pragma once
// The Machine Configurations page (template 9327): the installed
// configurations as a tree of models, and the commands that make one
// active, import packages, remove one and copy one under a new name.

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/services/machine/multi_machine_mgr.h"
#include "platform/process/process.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace setup {

class CTARKSetupApp;

class CPropMachines : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 9327;
    enum ControlId : int {
        kMakeActive = 1355,
        kImport = 1353,
        kRemove = 1007,
        kCreateCopy = 1008,
        kTree = 1354,
    };

    // Asks for the copy's name starting from `initial`; nothing on Cancel.
    using NameAsker = std::function<std::optional<std::string>(QWidget* parent, const std::string& initial)>;
    // Starts the import utility; an empty process when it cannot start.
    using ImportStarter = std::function<platform::Process()>;
    // Ends the sheet with OK without the pages' apply steps.
    using SheetCloser = std::function<void()>;

    CPropMachines(CTARKSetupApp& app, SheetCloser closeSheet, QWidget* parent = nullptr);

    void FillTree();
    void OnMakeActive();
    void OnImport();
    void OnRemove();
    void OnCreateCopy();

    QTreeWidget* Tree() const { return tree_; }
    QPushButton* Button(int id) const;
    void SetNameAsker(NameAsker asker) { askName_ = std::move(asker); }
    void SetImportStarter(ImportStarter starter) { startImport_ = std::move(starter); }
    // The listed records; removal takes one out without a rescan.
    const std::vector<shell::MachineIdent>& Records() const { return records_; }
    // Whether the item stands for the active configuration or its model.
    bool IsCurrent(const QTreeWidgetItem* item) const;

    const QFont& BoldFont() const { return bold_; }
    const QFont& PlainFont() const { return plain_; }
    const QFont& HotFont() const { return underlined_; }

private:
    void OnSelChangedTree();
    const shell::MachineIdent* SelectedRecord() const;
    int SelectedIndex() const;
    void Rescan();
    std::string ActiveFolder() const;

    CTARKSetupApp& app_;
    SheetCloser closeSheet_;
    QFont bold_;
    QFont plain_;
    QFont underlined_;
    std::optional<shell::MachineIdent> active_;
    std::vector<shell::MachineIdent> records_;
    QTreeWidget* tree_ = nullptr;
    NameAsker askName_;
    ImportStarter startImport_;
};

// The "Enter Name of Copy" dialog (template 390); the trimmed name on OK.
std::optional<std::string> ask_copy_name(QWidget* parent, const std::string& initial);

}  // namespace setup
