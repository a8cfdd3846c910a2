// A main window with the operator panels over the simulated controller,
// moving the axes in a loop, for looking at the panels on a screen.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fstream>

#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/queue_target.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/status_strip/machine_status.h"
#include "platform/profile/text_convert.h"

namespace {

// Written out as Machine.cfg for the simulated controller. The limits must enclose every row of
// kCorners: Z, for instance, runs from -10 to 0, so no corner has a positive Z.
const char* kMachine =
    "[Settings]\nNumAxes=4\nRapidFeed=80\nMaxFeed=50\nInit=1\nFlags=0\nDPI=100\n"
    "[Axis0]\nID=X\nStroke=20\nSoftLimNeg=-10\nSoftLimPos=10\n"
    "[Axis1]\nID=Y\nStroke=20\nSoftLimNeg=-10\nSoftLimPos=10\n"
    "[Axis2]\nID=Z\nStroke=10\nSoftLimNeg=-10\nSoftLimPos=0\n"
    "[Axis3]\nID=A\nStroke=7.2\nSoftLimNeg=-3.6\nSoftLimPos=3.6\n"
    "[OUTPUT0]\nDesc=Spindle\n";

// Columns are X, Y, Z, A, one row per motion line of the program below. The A column is the
// program's A word divided by 100: A90 is 0.9 here, within the axis limit of 3.6. The row index
// also serves as the program line number.
const double kCorners[][4] = {
    {3.25, 1.5, -0.5, 0.9}, {-2.125, 4.0, -1.25, 1.8}, {-1.0, -3.5, -0.25, 2.7}, {0, 0, 0, 0}};

// mkdtemp replaces the six X's in place and creates the folder, so the pattern has to be a
// writable string. The caller removes the folder.
std::filesystem::path write_machine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "operator-demo-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the path is handed out.
    std::ofstream(folder / "Machine.cfg") << kMachine;
    std::ofstream(folder / "Machine.ini") << "";
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    const auto folder = write_machine();
    reset_kernel_services();
    // The layers are set before the control is built and initialised, so settings read from then
    // on come from the demo's folder.
    app_settings().SetLayerPaths((folder / "Machine.ini").string(), (folder / "Machine.cfg").string());
    CControl control;
    ControlContext* ctx = control.Context();
    sim_register_backend();
    if (ctl_init(ctx, CONTROLLER_SIMULATION) != 1) return 1;

    QMainWindow frame;
    frame.setWindowTitle("Zazi - operator panels");
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto* editor = new QPlainTextEdit(
        "G0 X3.25 Y1.5 Z-0.5 A90\nG1 X-2.125 Y4 Z-1.25 A180 F30\nG1 X-1 Y-3.5 Z-0.25 A270\nG0 X0 Y0 Z0 A0\nM30\n");
    column->addWidget(editor, 1);
    CInfoManager observers;
    auto* strip = new CDlgMachineStatus;
    column->addWidget(strip);
    frame.setCentralWidget(central);

    // The docks are stack objects with the frame as parent. Declared after it, they are destroyed
    // first and leave its child list, so the frame does not delete them a second time.
    CPosBar posAll(&frame);
    posAll.CreateInFrame(ctx->axisCount);
    CMachineInfoBar info(&frame);
    info.CreateView(ctx, &observers);
    CWndPos pos(&frame);
    CWndPosView::ThreadParts parts;
    parts.observers = &observers;
    // The position view is given the table of posAll, which is why CreateInFrame comes before
    // this.
    parts.table = posAll.Table();
    pos.CreateView(ctx, parts);
    pos.View()->setMinimumSize(300, 160);
    pos.View()->setMaximumHeight(200);
    posAll.Table()->setMinimumSize(420, 120);
    posAll.Table()->setMaximumHeight(160);
    frame.addDockWidget(Qt::LeftDockWidgetArea, &pos);
    frame.addDockWidget(Qt::LeftDockWidgetArea, &posAll);
    frame.addDockWidget(Qt::RightDockWidgetArea, &info);
    strip->CreateBar(ctx, &observers);

    // A run in simulation: the axes visit the corners one after another.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    observers.SetMode(ctx, INFO_MODE_RUN);
    ctl_set_spindle_speed(ctx, 2400);
    ctx->spindleOverride = 1.0;
    ctx->currentTool = 3;
    ctx->pass = 1;
    // The program and the block being executed, as the run thread keeps them.
    ProgramText* program = program_text_create();
    const char* lines[] = {"G0 X3.25 Y1.5 Z-0.5 A90", "G1 X-2.125 Y4 Z-1.25 A180 F30", "G1 X-1 Y-3.5 Z-0.25 A270",
                           "G0 X0 Y0 Z0 A0", "M30"};
    // The index i is the line number that ctx->line refers to later, so these lines must stay in
    // the order of kCorners.
    for (int i = 0; i < 5; ++i) program_text_insert_line(program, (std::string(lines[i]) + "\r\n").c_str(), i);
    program->lineCount = program_text_line_count(program);
    ctx->program = program;
    QueueNode node;
    int corner = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        // 0xF has one bit for each of the four axes; a new move starts only when none of them is
        // moving.
        if (ctl_moving_axes(ctx, 0xF)) return;
        ctx->lastTarget = {kCorners[corner][0], kCorners[corner][1], kCorners[corner][2], kCorners[corner][3]};
        ctx->line = corner;
        ctx->linearFeed = 30;
        // The block starts where the axes really are, not at the previous row of the table.
        const Point4 start{ctx->axes[0].position, ctx->axes[1].position, ctx->axes[2].position, ctx->axes[3].position};
        const AxisPoint end{
            {kCorners[corner][0], kCorners[corner][1], kCorners[corner][2], kCorners[corner][3]}, POINT_MACHINE, 0xF};
        // The queue target and ctx->current both refer to node, so they are withdrawn before its
        // block is freed and set again once the new block is in place.
        queue_target_clear();
        ctx->current = nullptr;
        block_free(node.block);
        // Corners 0 and 3 belong to the G0 lines, 1 and 2 to the G1 lines.
        node.block = (corner == 0 || corner == 3) ? block_new_rapid(end, start) : block_new_feed_move(end, 30, start);
        ctx->current = &node;
        queue_target_set(&node);
        ctl_move_to(ctx, kCorners[corner], 30);
        corner = (corner + 1) % 4;
    });
    mover.start(100);
    frame.resize(1200, 680);
    frame.show();
    const int rc = app.exec();
    // The order matters: the view's update thread stops first, then the context lets go of the
    // block and the program before each is freed, and the controller shuts down last. The timer
    // cannot fire here, as the event loop has ended.
    pos.View()->StopUpdateThread();
    queue_target_clear();
    ctx->current = nullptr;
    block_free(node.block);
    ctx->program = nullptr;
    program_text_free(program);
    ctl_shutdown(ctx);
    std::filesystem::remove_all(folder);
    return rc;
}
