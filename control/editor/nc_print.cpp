/*
 * Prints a program's text and opens the print and page setup dialogs, by default on one shared
 * printer object. Success is judged by the number of pages drawn: formatPage counts them while
 * printRange runs, and print_command warns the operator when the count is zero.
 */
#include "control/editor/nc_print.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

#include "control/services/common/message_box.h"
#include "control/editor/ledit.h"

void ProgramPrinter::formatPage(QPainter&, bool drawing, QRect&, int) {
    // Calls with drawing false draw nothing on the page and must not count.
    if (drawing) ++pages_;
}

ProgramPrinter& program_printer() {
    static ProgramPrinter printer;
    return printer;
}

int print_program(CLEdit& edit, ProgramPrinter& printer) {
    // The shared printer still holds the count of the print before.
    printer.ResetCount();
    printer.setMagnification(0);
    printer.setWrapMode(QsciScintilla::WrapWord);
    if (!printer.printRange(&edit)) return 0;
    return printer.PagesPrinted();
}

void print_command(CLEdit& edit) {
    ProgramPrinter& printer = program_printer();
    QPrintDialog dialog(&printer, edit.window());
    dialog.setWindowTitle(QObject::tr("Print"));
    if (dialog.exec() != QDialog::Accepted) return;
    if (print_program(edit, printer) > 0) return;
    // Printing to a file sets an output file name, so the warning names that file, otherwise the
    // printer.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    shell::show_message("The program could not be printed on " + target.toStdString() + ".",
                        shell::MB_OK | shell::MB_ICONWARNING);
}

void print_setup_command(QWidget* parent, QPrinter& printer) {
    // Qt sets up the page of a printer of the system only: without one the
    // dialog would not open and the command would seem to do nothing.
    if (printer.outputFormat() != QPrinter::NativeFormat) {
        shell::show_message(kNoPrinterForPageSetup, shell::MB_OK | shell::MB_ICONINFORMATION);
        return;
    }
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}
