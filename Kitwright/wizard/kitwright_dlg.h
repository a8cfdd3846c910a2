#pragma once
// The wizard sheet: the nine pages in their order, the set-up and About
// buttons, passing pages on, and the [Defaults] kept at Finish.

#include <QWizard>
#include <vector>

#include "Kitwright/core/kitwright_app.h"

namespace kitwright {

class CKitPage;
class CDlgPage4;
class CDlgPage5;

enum PageIndex : int {
    kSerialPage = 0,
    kMachineTypePage,
    kRequiredPage,
    kOptionsPage,
    kMadeAvailablePage,
    kBacklashPage,
    kLeadScrewPage,
    kDiskPage,
    kDonePage,
};

class CKitwrightDlg : public QWizard {
    Q_OBJECT
public:
    explicit CKitwrightDlg(CKitwrightApp& app, QWidget* parent = nullptr);

    // The pages with their settings; then exec(); then Finish.
    void Prepare();
    int DoModal();
    // Writes [Defaults] after Finish (Generate More included).
    void Finish(int result);

    CKitPage* PageAt(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    void OpenSetup();
    void OpenAbout();

protected:
    bool event(QEvent* event) override;

private:
    void OnPageChanged(int id);

    CKitwrightApp& app_;
    std::vector<CKitPage*> pages_;
    CDlgPage4* leadScrew_ = nullptr;
    CDlgPage5* disk_ = nullptr;
};

}  // namespace kitwright
