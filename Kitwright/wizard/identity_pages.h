/*
 * Declares the wizard steps whose answers end up in the CKitwrightApp they share. QWizard calls
 * validatePage when the user presses Next, and a false result keeps the page open. CPropRequired
 * and CPropPage2b each hold a model beside the list widget; the model is what counts, and the list
 * is refilled from it.
 */
#pragma once
// The pages that identify the machine: serial number, machine type,
// required options, the options made available, and the backlash page
// that always passes itself on.

#include <QListWidget>
#include <memory>

#include "Kitwright/core/made_available.h"
#include "Kitwright/core/required_options.h"
#include "Kitwright/wizard/kit_page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kitwright {

class CDlgPage1 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage1(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    // Decides whether Next is enabled, from the text as it is typed.
    bool isComplete() const override;
    QLineEdit* SerialEdit() const { return edit_; }

private:
    QLineEdit* edit_;
};

class CDlgPage2 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage2(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

class CPropRequired : public CKitPage {
    Q_OBJECT
public:
    explicit CPropRequired(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    QListWidget* List() const { return list_; }
    QString Prompt() const;

private:
    // Shows the next group still open; also called from validatePage after a choice.
    void FillForNextGroup();

    QLabel* title_;
    QLabel* prompt_;
    QListWidget* list_;
    QString titleFormat_;
    QString promptFormat_;
    // Null until the page has been opened once without an error, then replaced on later visits.
    std::unique_ptr<RequiredOptions> model_;
};

class CPropPage2b : public CKitPage {
    Q_OBJECT
public:
    explicit CPropPage2b(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    QListWidget* List() const { return list_; }

private:
    // Copies the model into the list; TakeTicks goes the other way. Both pair rows and entries by
    // position.
    void Show();
    void TakeTicks();

    QListWidget* list_;
    MadeAvailableList model_;
};

class CDlgPage3 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage3(CKitwrightApp& app);
    void OnSetActive() override;
};

}  // namespace kitwright
