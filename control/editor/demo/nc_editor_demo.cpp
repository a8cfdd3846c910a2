// A main window with one program window over a small sample program, for
// looking at the editor and its colours. With a file argument, that file.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_view.h"
#include "platform/profile/text_convert.h"

namespace {

// The line ends are spelled out as \r\n, so the text has to reach the disk through a binary
// stream. A text-mode stream on Windows would turn each \n into \r\n again and leave \r\r\n in the
// file.
constexpr const char* kSample =
    "%\r\n"
    "O0012 (POCKET DEMO)\r\n"
    "N10 G90 G20 G17 ; absolute, inch, XY plane\r\n"
    "N20 T1 M6 (6 MM END MILL)\r\n"
    "N30 S1200 M3\r\n"
    "N40 G0 X0.5 Y0.5 Z0.1\r\n"
    "N50 G1 Z-0.125 F5.\r\n"
    "N60 G1 X2.5 F12.\r\n"
    "N70 G2 X3. Y1. I0 J0.5\r\n"
    "N80 G1 Y2.5\r\n"
    "N90 G3 X2.5 Y3. I-0.5 J0\r\n"
    "N100 G1 X0.5\r\n"
    "N110 G41 D1 Y0.5\r\n"
    "N120 G81 X1.5 Y1.5 Z-0.25 R0.1 F4.\r\n"
    "N130 G80 G0 Z1.\r\n"
    "N140 M98 P1000 L2\r\n"
    "N150 #100=[2*3.5] (macro value)\r\n"
    "N160 M5 M9\r\n"
    "N170 M30\r\n"
    "%\r\n";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after the QApplication constructor, which on Unix sets the process's C locale from the
    // environment.
    platform::keep_c_text_rules();
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    window.resize(820, 560);
    window.setWindowTitle("Program editor");
    NCDocuments::Instance().SetMdiArea(area);

    // Without an argument the sample is written out again at each start, so edits saved to
    // POCKET.NC in the temp folder last only until the next run. A file named on the command line
    // is opened as it is.
    std::string path = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "POCKET.NC").string();
    if (argc <= 1) std::ofstream(path, std::ios::binary) << kSample;
    QWidget* frame = open_nc_program(path);
    if (!frame) return 1;
    // The cast gives null when the frame's parent is not an MDI subwindow, and the frame then
    // keeps its size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame->parentWidget())) sub->showMaximized();
    auto* child = static_cast<CMDIOwnerDrawChildWnd*>(frame);
    CNCDoc* doc = child->Document();
    auto showState = [&window, doc] {
        window.statusBar()->showMessage(QString::fromStdString(doc->CaretIndicator()) +
                                        (doc->ShowsMod() ? "   MOD" : "") + (doc->ShowsLock() ? "   LOCK" : ""));
    };
    QObject::connect(doc, &CNCDoc::StateChanged, &window, showState);
    // The signal reports only later changes, so this first call fills the status bar at startup.
    showState();
    window.show();
    // The caret goes where a run error would put it, once the window has its size.
    QTimer::singleShot(0, doc, [doc] { doc->GotoLine(6, 4); });
    return app.exec();
}
