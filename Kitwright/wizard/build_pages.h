/*
 * Declares three wizard steps that work on the CKitwrightApp given to their constructors. The
 * first two do their work in validatePage, where false holds the wizard on the page, and the third
 * only reports.
 */
#pragma once
// The last pages: lead-screw compensation files, the disk page that builds
// the package, and the done page.

#include "Kitwright/wizard/kit_page.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kitwright {

class CDlgPage4 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage4(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    QString Folder() const;
    void SetFolder(const QString& folder);

private:
    // True if a chosen option calls for compensation files; an error counts as false.
    bool Needed();
    QLineEdit* edit_;
};

class CDlgPage5 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage5(CKitwrightApp& app);
    void OnSetActive() override;
    bool validatePage() override;
    // 0 stands for drive A and 1 for drive B.
    int Floppy() const;
    void SetFloppy(int drive);
    void SetMode(int mode);

private:
    // Indexed by mode: config disk, install CD, archive only.
    QRadioButton* modes_[3];
    QRadioButton* floppyA_;
    QRadioButton* floppyB_;
    QComboBox* drives_;
};

class CDlgPage6 : public CKitPage {
    Q_OBJECT
public:
    explicit CDlgPage6(CKitwrightApp& app);
    void OnSetActive() override;
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

}  // namespace kitwright
