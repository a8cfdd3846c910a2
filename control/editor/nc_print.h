#pragma once
// Printing a program: the editor's text, in its colours and font, through
// Qt's printer. Print Setup chooses the page; Print asks for the printer
// (or a PDF file) and prints. The printer and its page are kept for the
// next print while the program runs.

#include <Qsci/qsciprinter.h>

class CLEdit;
class QWidget;

// A printer that counts the pages it prints.
class ProgramPrinter : public QsciPrinter {
public:
    ProgramPrinter() : QsciPrinter(QPrinter::HighResolution) {}
    void formatPage(QPainter& painter, bool drawing, QRect& area, int page) override;
    int PagesPrinted() const { return pages_; }
    void ResetCount() { pages_ = 0; }

private:
    int pages_ = 0;
};

// The printer every program is printed on.
ProgramPrinter& program_printer();
// Prints the whole text on `printer`; the number of pages printed (0: the
// printer could not be used).
int print_program(CLEdit& edit, ProgramPrinter& printer);
// The commands: Print (57607) and Print Setup (57606).
void print_command(CLEdit& edit);
// Print Setup tells the operator when no printer is installed to set up.
inline constexpr const char* kNoPrinterForPageSetup =
    "No printer is installed, so there is no page to set up. Print can still print the program to a PDF file.";
void print_setup_command(QWidget* parent, QPrinter& printer = program_printer());
