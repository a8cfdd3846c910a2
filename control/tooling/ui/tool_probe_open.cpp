/*
 * Joins the tool-height sensor window to the machine. OpenToolHeightProbe first chooses a sensor
 * link, then wraps the kernel calls in a ToolProbeHost, and hands both the host and the shared
 * tool library to a new window. The callbacks hold the context as a plain pointer, so the context
 * must outlive the window. A link factory has to be set before the window is opened, as the link
 * is chosen once at that moment.
 */
#include "control/tooling/ui/tool_probe_open.h"

#include <QMessageBox>
#include <QPushButton>

#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/run/run_control.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/dlg_tool_height_probe.h"
#include "ui/controls/control_id.h"

namespace {

// One slot for the whole process, built on first use, so it can be set even during static
// initialisation. It starts empty.
ToolSensorLinkFactory& factory_slot() {
    static ToolSensorLinkFactory factory;
    return factory;
}

// "Define Tool Sensor Offsets" (380): the chosen button's id, 0 on Cancel.
int teach_offset_prompt(QWidget* parent, bool hasOffsets) {
    QMessageBox box(QMessageBox::Question, "Define Tool Sensor Offsets",
                    "How should this tool touch the tool height sensor?", QMessageBox::Cancel, parent);
    QPushButton* offsets = box.addButton("Use &Offsets", QMessageBox::AcceptRole);
    QPushButton* centre = box.addButton("Use &Centerline", QMessageBox::AcceptRole);
    QPushButton* manual = box.addButton("&Manual", QMessageBox::AcceptRole);
    offsets->setEnabled(hasOffsets);
    box.exec();
    // The three choices share one role, so only the button pointer tells them apart. Escape counts
    // as Cancel and gives 0.
    if (box.clickedButton() == offsets) return CDlgToolHeightProbe::kOffsetsChoice;
    if (box.clickedButton() == centre) return CDlgToolHeightProbe::kCenterlineChoice;
    if (box.clickedButton() == manual) return CDlgToolHeightProbe::kManualChoice;
    return 0;
}

ToolSensorLink sensor_link(ControlContext* ctx, const std::function<bool()>& capsLock) {
    // An empty std::function throws when called, so the slot is tested first. A factory that
    // returns no link leads to the keyboard link below, just as a missing factory does.
    if (factory_slot())
        if (std::optional<ToolSensorLink> card = factory_slot()(ctx)) return *card;
    ToolSensorLink link;
    link.touched = capsLock;
    link.stopMotion = [ctx] { ctl_stop_motion(ctx); };
    link.axesMoving = [ctx] { return ctl_live_status(ctx).HasRunFlags(RUN_RUNNING); };
    // This link has no spindle orientation, and arm is left as ToolSensorLink sets it up.
    link.orientation = false;
    return link;
}

}  // namespace

ToolProbeHost machine_tool_probe_host(QWidget* parent, ControlContext* ctx, const ToolSensorLink& link) {
    ToolProbeHost host;
    // The status is asked for at each call, not stored, so the window sees the machine as it is at
    // that moment.
    host.running = [ctx] { return ctl_live_status(ctx).HasRunFlags(RUN_RUNNING); };
    host.requireHomed = [ctx] { return ctl_require_homed(ctx) != 0; };
    host.currentTool = [ctx] { return static_cast<int>(ctl_live_status(ctx).currentTool); };
    host.startToolChange = [ctx](int tool) { atc_mdi_tool_change(ctx, tool); };
    host.toolChangeAndWait = [ctx](int tool) {
        atc_mdi_tool_change(ctx, tool);
        run_wait_idle(ctx);
    };
    host.runLinesAndWait = [ctx](const std::vector<std::string>& lines) {
        run_lines(ctx, lines, 0);
        run_wait_idle(ctx);
    };
    host.lastError = [] { return run_last_error(); };
    host.metric = [ctx] { return ctl_live_status(ctx).metric; };
    // No value means there is no automatic changer; an empty list means there is one without
    // tools. Stations holding 0 or less are skipped: 3, 0, 7 gives {3, 7}.
    host.stationTools = [ctx]() -> std::optional<std::vector<int>> {
        CATC* atc = ctl_tool_changer(ctx);
        if (!atc || !atc_is_automatic()) return std::nullopt;
        std::vector<int> tools;
        for (int s = 0; s < atc->stationCount; ++s)
            if (const int tool = atc->GetStationTool(s); tool > 0) tools.push_back(tool);
        return tools;
    };
    host.sensorTouched = link.touched;
    host.supportsOrientation = [orientation = link.orientation] { return orientation; };
    host.armLatch = link.arm;
    // The link is captured by value because the reference passed in ends with the opening call,
    // while this callback lives on in the window. The jog dialog is modal and sits on the stack,
    // so its captured position is returned before it goes.
    host.jogToSensor = [parent, ctx,
                        link](const ToolProbeHost::JogRequest& request) -> std::optional<std::array<double, 4>> {
        CDlgJogToolProbe dialog(request.teach, request.title, request.prompt, request.start, link, parent, ctx);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Captured();
    };
    host.offsetPrompt = [parent](bool hasOffsets) { return teach_offset_prompt(parent, hasOffsets); };
    return host;
}

bool tool_probe_available(ControlContext* ctx) {
    if (!ctx) return false;
    // One copy of the status serves the tests below. Homing is asked for first and so applies to
    // the simulation too.
    const ControlLiveStatus status = ctl_live_status(ctx);
    if (!status.HasRunFlags(RUN_HOMED)) return false;
    if (status.kind == KIND_SIMULATION) return true;
    return status.kind == KIND_NEXTMOVE && status.HasCapability(CAP_TOOL_SENSOR);
}

// Replaces the former factory; an empty one brings back the Caps Lock link. Windows already open
// keep the link they were given.
void set_tool_sensor_link_factory(ToolSensorLinkFactory factory) { factory_slot() = std::move(factory); }

int OpenToolHeightProbe(QWidget* parent, ControlContext* ctx, std::function<bool()> capsLock,
                        std::function<void(bool)> wizardOpen) {
    const std::shared_ptr<CToolLibrary> library = app_tool_library();
    // Leaves before wizardOpen is called, so a failed opening never leaves the flag set.
    if (!ctx || !library) return 0;
    const ToolSensorLink link = sensor_link(ctx, capsLock);
    auto* window = new CDlgToolHeightProbe(library, app_tool_library_path(), GetToolHeightProbe(),
                                           machine_tool_probe_host(parent, ctx, link), parent);
    // Gives the window a frame of its own although it has a parent, which still owns it.
    window->setWindowFlag(Qt::Window);
    if (wizardOpen) {
        wizardOpen(true);
        // Tied to the window's destruction, not to its closing: the flag stays set as long as the
        // object exists. The callback keeps its own copy of wizardOpen, and whatever that refers
        // to must last as long.
        QObject::connect(window, &QObject::destroyed, [wizardOpen] { wizardOpen(false); });
    }
    window->show();
    return 1;
}
