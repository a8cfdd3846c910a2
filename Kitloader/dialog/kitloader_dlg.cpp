/*
 * Collects the progress of an installation in log_ and shows it. OnInitDialog settles on a
 * descriptor and hands the dialog to the installer, whose progress arrives through OnStatus,
 * OnOption and OnComplete; each of them changes log_ and has ShowLog redraw the whole view.
 */
#include "Kitloader/dialog/kitloader_dlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "Kitloader/app/kitloader_app.h"
#include "Kitloader/installer/installer.h"
#include "ui/controls/control_id.h"
#include "ui/windows/centre_window.h"

namespace kitloader {
namespace {}  // namespace

// The window hints ask for a title bar only, without a close button, which leaves OK as the
// visible way out.
CKitloaderDlg::CKitloaderDlg(std::string descriptor, std::string data_folder, FileChooser chooser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      descriptor_(std::move(descriptor)),
      data_folder_(std::move(data_folder)),
      chooser_(std::move(chooser)) {
    setWindowTitle(kImportCaption);
    setModal(true);
    log_view_ = new QPlainTextEdit(this);
    ui::set_control_id(log_view_, kLogControlId);
    log_view_->setReadOnly(true);
    log_view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* ok = new QPushButton("OK", this);
    ui::set_control_id(ok, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(log_view_);
    layout->addLayout(buttons);
    resize(392, 238);  // 196 by 119 dialog units
}

bool CKitloaderDlg::OnInitDialog() {
    if (descriptor_.empty() && chooser_) descriptor_ = chooser_(ui::shown_owner(this), data_folder_);
    if (descriptor_.empty()) return false;
    CInstaller installer(descriptor_, data_folder_);
    // Install runs only after a successful load. A failure in either step still returns true,
    // since false means only that there is no descriptor; the outcome is in installed_.
    if (platform::com::succeeded(installer.Load())) {
        installed_ = platform::com::succeeded(installer.Install(*this));
    }
    return true;
}

void CKitloaderDlg::ShowLog() {
    log_view_->setPlainText(QString::fromStdString(log_));
    // Both scroll bars are off, so moving the cursor to the end is what brings the newest line
    // into view.
    log_view_->moveCursor(QTextCursor::End);
    log_view_->ensureCursorVisible();
}

void CKitloaderDlg::OnStatus(const std::string& text) {
    // Assigns instead of appending: a new status starts the log afresh and drops earlier lines.
    log_ = text + "\r\n";
    ShowLog();
}

void CKitloaderDlg::OnOption(const std::string& name) {
    log_ += "+ Installing Option: " + name + "\r\n";
    ShowLog();
}

void CKitloaderDlg::OnComplete(HRESULT result) {
    if (platform::com::succeeded(result)) {
        log_ += "Installation Complete.";
    } else {
        char text[64];
        // The cast to 32 bits unsigned comes first, as a negative result would be sign-extended
        // where long has 64 bits: 0x80004005 would print as 0xffffffff80004005.
        std::snprintf(text, sizeof text, "Error (0x%lx) during Installation.",
                      static_cast<unsigned long>(static_cast<uint32_t>(result)));
        log_ += text;
    }
    ShowLog();
    QApplication::beep();
}

std::string choose_descriptor_file(QWidget* parent, const std::string& data_folder) {
    QFileDialog dialog(parent, kImportCaption, QString::fromStdString(data_folder),
                       "Machine Config Install Files (*.mci)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("MCI");
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // its filter matches without case
    dialog.selectFile("*.MCI");
    // Cancel gives an empty string, which OnInitDialog takes as no descriptor chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace kitloader
