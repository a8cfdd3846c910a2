#pragma once
// The utility's one window: the property sheet with the Welcome, General,
// Options and Machine Configurations pages. It loads the general settings
// before it opens and saves them when it closes with OK.

#include <QDialog>
#include <memory>

#include "MivoSetup/app/general_settings.h"

class QDialogButtonBox;
class QTabWidget;

namespace setup {

class CPropGeneral;
class CPropMachines;
class CPropOptions;
class CPropOpening;
class CTARKSetupApp;

// Sent to every window of the sheet when the sheet is destroyed; wParam 1
// after OK, else 0.
inline constexpr unsigned UWM_SHEET_CLOSING = 1123;

class CConfigureSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIconId = 9000;

    CConfigureSheet(CTARKSetupApp& app, const QString& caption, int startPage, QWidget* parent = nullptr);
    ~CConfigureSheet() override;

    // Builds the pages, runs the sheet and saves after OK; the sheet's result.
    int DoModal();

    QTabWidget* Tabs() const { return tabs_; }
    CPropGeneral* General() const { return general_; }
    CPropOpening* Welcome() const { return welcome_; }
    CPropMachines* Machines() const { return machines_; }
    CPropOptions* Options() const { return options_; }
    QDialogButtonBox* Buttons() const { return buttons_; }
    const QString& VersionText() const { return version_; }
    // Builds the pages and loads the values (DoModal's first steps; tests
    // drive the sheet from here without a modal loop).
    void Prepare();
    // The steps after the sheet closed with `result`.
    void Finish(int result);

public slots:
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPageChanged(int index);
    void SendClosing();

    CTARKSetupApp& app_;
    int startPage_;
    QString version_;
    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    CPropOpening* welcome_ = nullptr;
    CPropGeneral* general_ = nullptr;
    CPropMachines* machines_ = nullptr;
    CPropOptions* options_ = nullptr;
    GeneralSettings values_;
    int currentPage_ = 0;  // the page shown before a tab change
    bool closingSent_ = false;
};

}  // namespace setup
