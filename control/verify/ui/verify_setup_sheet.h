#pragma once
// The verification settings sheet "Verify Setup": three pages over working
// copies of the settings, a centre-line preview of its own, OK, Cancel and
// Help (the Apply button is not offered).

#include <QDialog>
#include <memory>
#include <vector>

#include "control/verify/ui/verify_setup_pages.h"

class QTabWidget;
struct ControlContext;

namespace verify {

class CDlgVerSetup : public QDialog {
    Q_OBJECT
public:
    enum Mode { kInteractive = 0, kAutomaticFit = 1 };
    static constexpr int kHelpTopic = 5;

    // `groups` are copied in; `lockedStock`: the edition whose stock sizes
    // are read-only here.
    CDlgVerSetup(const VerifySetupGroups& groups, Mode mode, int startPage, bool lockedStock,
                 ControlContext* context = nullptr, QWidget* parent = nullptr);
    ~CDlgVerSetup() override;

    // Runs the sheet (at once in the automatic mode); QDialog::Accepted or Rejected.
    int DoModal();
    const VerifySetupGroups& Groups() const { return groups_; }
    bool SheetChanged() const { return changed_; }
    int ActivePage() const;
    CPropVerifyBase* Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    QTabWidget* Tabs() const { return tabs_; }
    void accept() override;

private:
    void OnPageChange(int index);

    VerifySetupGroups groups_;
    std::unique_ptr<CCenterLinePlayer> preview_;
    std::vector<CPropVerifyBase*> pages_;
    QTabWidget* tabs_ = nullptr;
    Mode mode_;
    int current_ = 0;
    bool changed_ = false;
};

}  // namespace verify
