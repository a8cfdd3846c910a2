#pragma once
// The base of the wizard's pages: activation each time the page becomes
// current (in either direction), the last-page record that tells the
// direction of travel, and passing a page on with UWM_SKIP_PAGE.

#include <QWizardPage>

#include "Kitwright/core/kitwright_app.h"

namespace kitwright {

inline constexpr unsigned UWM_SKIP_PAGE = 1045;

class CKitPage : public QWizardPage {
    Q_OBJECT
public:
    CKitPage(CKitwrightApp& app, int index, const QString& caption, int templateId, QWidget* parent = nullptr);

    // The sheet made the page current: the direction is taken, then OnSetActive.
    void Activate() {
        forwards_ = app_.last_page < index_;
        OnSetActive();
    }
    virtual void OnSetActive() { RecordIndex(); }
    int Index() const { return index_; }
    int TemplateId() const { return templateId_; }
    // Entered forwards: the last page's index was lower on entry.
    bool Forwards() const { return forwards_; }

protected:
    void RecordIndex() { app_.last_page = index_; }
    // Posts UWM_SKIP_PAGE to the sheet: Next when entered forwards, else Back.
    void PassOn();
    // Shows a failure of the configuration objects and keeps the page.
    static void ReportFailure(const std::exception& error);

    CKitwrightApp& app_;

private:
    int index_;
    int templateId_;
    bool forwards_ = true;
};

}  // namespace kitwright
