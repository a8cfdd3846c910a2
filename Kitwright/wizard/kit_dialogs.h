#pragma once
// The wizard's small dialogs: duplicate serial number, regeneration of a
// disk from an archive, set-up, About, and the folder browser they share.

#include <QDialog>
#include <functional>
#include <string>

#include "Kitwright/core/kitwright_app.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kitwright {

// Shows the folder browser at `path`; true with `path` set to the chosen
// folder (ending in '/') when the technician confirmed. `accept` (may be
// empty) says whether a folder may be chosen.
using FolderBrowser = std::function<bool(std::string& path, QWidget* owner, const std::string& title,
                                         const std::function<bool(const std::string&)>& accept)>;
bool browse_for_folder(std::string& path, QWidget* owner, const std::string& title = "Select Folder...",
                       const std::function<bool(const std::string&)>& accept = {});
// Replaces the browser (tests, scripted runs); an empty one restores the desktop's.
void set_folder_browser(FolderBrowser browser);

class CDlgDuplicateSN : public QDialog {
    Q_OBJECT
public:
    static constexpr int kUseExisting = 3;
    explicit CDlgDuplicateSN(QWidget* parent = nullptr);
};

// 0 chosen, 1 cancelled, E_INVALIDARG no install image.
long BrowseInstallImage(CKitwrightApp& app, std::string& path, QWidget* owner);
bool GetInstallImage(CKitwrightApp& app, const std::string& platform, std::string& path, QWidget* owner);

class CDlgRegen : public QDialog {
    Q_OBJECT
public:
    CDlgRegen(CKitwrightApp& app, const std::string& serial, QWidget* parent = nullptr);
    // false when the browser was cancelled at once.
    bool Open();
    void OnSelect();
    void OnGenerate();
    QLineEdit* Serial() const { return serial_; }
    QRadioButton* FloppyB() const { return floppyB_; }

private:
    CKitwrightApp& app_;
    std::string chosenFolder_;
    bool given_;
    QLineEdit* serial_;
    QRadioButton* cdMode_;
    QRadioButton* floppyA_;
    QRadioButton* floppyB_;
    QComboBox* drives_;
};

// 1 when the dialog closed with OK.
int run_regenerate_dialog(CKitwrightApp& app, const std::string& serial, QWidget* owner);

class CDlgSetup : public QDialog {
    Q_OBJECT
public:
    CDlgSetup(CKitwrightApp& app, QWidget* parent = nullptr);
    void accept() override;

private:
    CKitwrightApp& app_;
    QLineEdit* root_;
    QListWidget* images_;
};

void show_about_box(QWidget* owner);

}  // namespace kitwright
