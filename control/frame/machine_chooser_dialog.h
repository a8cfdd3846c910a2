#pragma once
// "Select Machine Configuration": the list of installed configurations, the
// current one marked, for the operator to choose from.

#include <QDialog>

#include "control/services/machine/multi_machine_mgr.h"

class QLabel;
class QListWidget;

class CDlgSelectMachineCfg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 326;
    static constexpr int kListControlId = 1344;
    static constexpr int kCurrentControlId = 1346;
    static constexpr int kCaptionControlId = 1672;

    CDlgSelectMachineCfg(const std::vector<shell::MachineIdent>& list, size_t selected, const std::string& currentName,
                         QWidget* parent = nullptr);

    // The chosen entry's index after OK.
    size_t Chosen() const { return chosen_; }
    QListWidget* List() const { return list_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* list_;
    size_t chosen_ = 0;
    bool translated_ = false;
};

// The chooser of machine selection, shown as the dialog above.
class QtMachineChooser : public shell::MachineChooser {
public:
    std::optional<size_t> choose(const std::vector<shell::MachineIdent>& list, size_t selected,
                                 const std::string& currentName) override;
};
