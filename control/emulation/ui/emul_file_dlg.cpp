/*
 * Runs a modal file dialog for a program to read in or punch out and hands back the chosen path.
 * choose_program_file() builds the dialog, runs it and reads the selection. Confirming goes
 * through accept(), which for a punch may ask about replacing a file and keeps the dialog open
 * when the answer is no.
 */
#include "control/emulation/ui/emul_file_dlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "control/emulation/core/emul_program_copy.h"

namespace emul {

CEmulFileDlg::CEmulFileDlg(bool open, const QString& name, const QString& folder, QWidget* parent)
    : QFileDialog(parent), m_bOpen(open), m_strName(name) {
    m_strTitle = (open ? "Inputing '" : "Outputing '") + name + "' Program";
    setWindowTitle(m_strTitle);
    // The rows added below need the toolkit dialog's own grid layout, which a native dialog does
    // not offer.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The replace question is asked in accept(), about the real destination.
    setOption(QFileDialog::DontConfirmOverwrite);
    setDirectory(folder);
    setNameFilter("Program Files (*.NC)");
    // NC in any letter case: the model's filters ignore case without this bit.
    setFilter(filter() & ~QDir::CaseSensitive);

    auto* label = new QLabel(open ? "Name to be assigned to the Input Program:" : "Name of the Output Program:", this);
    label->setProperty("controlId", IDC_NAME_LABEL);
    label->setObjectName("name_label");
    auto* field = new QLineEdit(name, this);
    field->setReadOnly(true);
    field->setProperty("controlId", IDC_NAME);
    field->setObjectName("name_field");
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Read once, because adding the label grows the grid: with 4 rows the label goes to row 4
        // and the field to row 5.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0, 1, grid->columnCount());
        grid->addWidget(field, row + 1, 1, 1, grid->columnCount() - 1);
    }
    confirmReplace = [this](const QString& path) {
        return QMessageBox::question(this, windowTitle(),
                                     QFileInfo(path).fileName() + " already exists.\nDo you want to replace it?") ==
               QMessageBox::Yes;
    };
}

void CEmulFileDlg::accept() {
    if (!m_bOpen) {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty()) return;
        const QString target = QString::fromStdString(punch_destination(chosen.front().toStdString()));
        // Returning here skips the base accept(), so the dialog stays open for another choice. An
        // empty confirmReplace replaces without asking.
        if (QFileInfo::exists(target) && confirmReplace && !confirmReplace(target)) return;
    }
    QFileDialog::accept();
}

bool choose_program_file(bool open, const std::string& name, const std::string& folder, QWidget* parent,
                         std::string& path) {
    CEmulFileDlg dialog(open, QString::fromStdString(name), QString::fromStdString(folder), parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // This is the path as selected, without punch_destination() applied; on cancel `path` keeps
    // its old value.
    path = dialog.selectedFiles().front().toStdString();
    return true;
}

}  // namespace emul
