/*
 * Asks the operator for the name of a program to open or save and returns it as a plain string,
 * empty when nothing was chosen. The chosen filter drives the rest of the dialog: its number,
 * counted from 1, sets the default suffix, the folder, the title and the naming rule checked on
 * saving. That number is kept between dialogs, but only after an accepted one.
 */
#include "control/editor/dlg_file.h"

#include <QApplication>

#include "control/services/common/message_box.h"
#include "control/editor/nc_file_names.h"
#include "control/editor/nc_messages.h"
#include "ui/text/qt_strings.h"

CDlgFile::CDlgFile(bool open, const QString& fileName, QWidget* parent) : QFileDialog(parent), open_(open) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? AcceptOpen : AcceptSave);
    setFileMode(open ? ExistingFile : AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, false);
    const NCDocEnvironment& env = nc_doc_environment();
    QStringList filters;
    for (const FileFilter& f : program_file_filters(env.defaultExt)) filters << ui::qt_text(f.name);
    setNameFilters(filters);
    connect(this, &QFileDialog::filterSelected, this, &CDlgFile::OnFilterChanged);
    SelectFilterIndex(stored_filter_index());
    // Done last, because selecting the filter may change the folder: a proposed name with a full
    // path then still brings up its own folder.
    if (!fileName.isEmpty()) selectFile(fileName);
}

void CDlgFile::SelectFilterIndex(int index) {
    filterIndex_ = index;
    const QStringList filters = nameFilters();
    // The filter numbers count from 1 and the list from 0, so 2 selects filters[1]. A number
    // outside the list leaves the dialog's current filter as it is.
    if (index >= 1 && index <= filters.size()) selectNameFilter(filters[index - 1]);
    // A name typed without extension gets the one of the chosen kind of
    // program: the emulated control's programs are O0001.FNC to O9999.FNC, so
    // under their filter the name rule applies to it and the file is one of them.
    setDefaultSuffix(index == 2 ? QString("FNC") : ui::qt_text(nc_doc_environment().defaultExt));
    const QString folder = ui::qt_text(folder_of_filter(index));
    if (!folder.isEmpty()) setDirectory(folder);
    RenewTitle();
}

void CDlgFile::OnFilterChanged(const QString& filter) {
    if (changing_) return;  // once at a time
    changing_ = true;
    // A text that is not in the list gives -1 + 1 = 0, which selects no filter.
    SelectFilterIndex(static_cast<int>(nameFilters().indexOf(filter)) + 1);
    changing_ = false;
}

void CDlgFile::RenewTitle() {
    QString title = open_ ? "Open " : "Save As ";
    if (filterIndex_ == 2) title += "Fanuc Numeric Control";
    setWindowTitle(title);
}

void CDlgFile::accept() {
    if (!open_) {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !fanuc_save_name_ok(files.first().toStdString(), filterIndex_)) {
            nc_message(kInvalidFanucName, shell::MB_OK | shell::MB_ICONERROR);
            return;  // the dialog stays open
        }
    }
    QFileDialog::accept();
}

std::string prompt_program_file_name(const FilePrompt& prompt) {
    const NCDocEnvironment& env = nc_doc_environment();
    // An installed prompt replaces the dialog entirely, and the stored filter is then left alone.
    if (env.promptFileName) return env.promptFileName(prompt);
    CDlgFile dialog(prompt.open, ui::qt_text(prompt.proposedName), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    store_filter_index(dialog.FilterIndex());
    return dialog.selectedFiles().first().toStdString();
}
