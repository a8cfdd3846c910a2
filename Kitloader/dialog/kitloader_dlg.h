#pragma once
// The import dialog (resource 102): it chooses the descriptor, runs the
// installer with itself as the progress handler before it is shown, and
// then shows the finished log until the operator presses OK.

#include <QDialog>
#include <functional>
#include <string>

#include "Kitloader/installer/install_progress.h"

class QPlainTextEdit;

namespace kitloader {

inline constexpr int kLogControlId = 1003;

class CKitloaderDlg : public QDialog, public IInstallProgressHandler {
    Q_OBJECT
public:
    // Asks for a descriptor, starting in the data folder; empty on Cancel.
    using FileChooser = std::function<std::string(QWidget* parent, const std::string& data_folder)>;

    CKitloaderDlg(std::string descriptor, std::string data_folder, FileChooser chooser, QWidget* parent = nullptr);

    // Chooses and installs; false when no descriptor was chosen (the dialog
    // is then not to be shown).
    bool OnInitDialog();
    bool installed() const { return installed_; }
    // The log exactly as written, CR LF line ends included.
    const std::string& log_text() const { return log_; }

    void OnStatus(const std::string& text) override;
    void OnOption(const std::string& name) override;
    void OnComplete(HRESULT result) override;

private:
    void ShowLog();

    std::string descriptor_;
    std::string data_folder_;
    FileChooser chooser_;
    QPlainTextEdit* log_view_ = nullptr;
    std::string log_;
    bool installed_ = false;
};

// The open-file dialog of the utility: "*.MCI" files in the data folder.
std::string choose_descriptor_file(QWidget* parent, const std::string& data_folder);

}  // namespace kitloader
