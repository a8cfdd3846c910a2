/*
 * Sets up a tool height sensor and measures tools against it, one at a time or as a batch. The
 * selected tool drives the dialog: list selection sets selected_, and RefreshToolControls then
 * derives the fields, captions and button states from it. Machine work goes through the callbacks
 * in host_, while a timer watches for runs starting or ending and for the sensor being touched.
 * Positions and offsets go into sensor_ as soon as they are confirmed, and changed_ makes Done
 * write them to the library file. Handlers that move the machine check first that it is free or
 * homed.
 */
#include "control/tooling/ui/dlg_tool_height_probe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/services/common/message_box.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace {

constexpr int kEntryPixels = 60, kRoundUpAbove = 40, kListHeight = 420;
constexpr double kMmPerInch = 25.4;
constexpr const char* kInsertCaption = "Insert Tool %d";
constexpr const char* kProbeCaption = "&Probe Tool %d";
constexpr const char* kOffsetsCaption = "&Tool %d Sensor Offset...";

// Both numbers are passed even if the format uses one, which printf permits: surplus arguments are
// ignored. Text beyond 255 characters is cut off.
std::string printf_text(const char* format, double a, double b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string with_tool(const char* format, int tool) {
    char text[256];
    std::snprintf(text, sizeof text, format, tool);
    return text;
}

QLineEdit* value_field(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    ui::set_control_id(edit, id);
    edit->setEnabled(false);  // the values are only shown
    return edit;
}

QLabel* label(QWidget* parent, const char* text, int id = -1) {
    auto* l = new QLabel(text, parent);
    if (id >= 0) ui::set_control_id(l, id);
    return l;
}

}  // namespace

// Picks how many entries fit and then stretches or shrinks them to fill the height. For 420 it is
// 7 entries of 60. For 410, 6 fit with 50 left over, more than 40, so 7 entries of 58; for 400 the
// remainder is exactly 40, so 6 entries of 66. A height of 40 or less gives no entry and is
// returned whole, but at least as 1.
int CDlgToolHeightProbe::EntryHeightFor(int height) {
    const int entries = height / kEntryPixels + (height % kEntryPixels > kRoundUpAbove ? 1 : 0);
    return entries > 0 ? height / entries : std::max(1, height);
}

// The sensor is held by reference and must outlive the dialog, while the library is kept alive by
// shared ownership. The dialog must be created with new, since Done has it delete itself.
CDlgToolHeightProbe::CDlgToolHeightProbe(std::shared_ptr<CToolLibrary> library, std::string libraryPath,
                                         CToolHeightProbe& sensor, ToolProbeHost host, QWidget* parent)
    : QDialog(parent),
      library_(std::move(library)),
      libraryPath_(std::move(libraryPath)),
      sensor_(sensor),
      host_(std::move(host)) {
    setWindowTitle("Tool Height Sensor Setup");
    setModal(false);
    sensorDefined_ = sensor_.GetSensorPosition(sensorX_, sensorY_, sensorZ_);

    list_ = new CListTools(this);
    ui::set_control_id(list_, 1146);
    list_->setMinimumWidth(120);
    auto* grid = new QGridLayout;
    grid->addWidget(label(this, "Sensor X:"), 0, 0);
    grid->addWidget(value_field(this, kSensorX), 0, 1);
    grid->addWidget(label(this, "Sensor Y:"), 1, 0);
    grid->addWidget(value_field(this, kSensorY), 1, 1);
    grid->addWidget(ui::make_control<QPushButton>(this, "Teach &Sensor Position", kTeach), 2, 0, 1, 2);
    grid->addWidget(ui::make_control<QPushButton>(this, "&Goto Sensor Position...", kGoto), 3, 0, 1, 2);
    grid->addWidget(label(this, "X Offset:", 1584), 4, 0);
    grid->addWidget(value_field(this, kOffsetX), 4, 1);
    grid->addWidget(label(this, "Y Offset:", 1585), 5, 0);
    grid->addWidget(value_field(this, kOffsetY), 5, 1);
    grid->addWidget(label(this, "Spindle Angle:", 1586), 6, 0);
    grid->addWidget(value_field(this, kAngle), 6, 1);
    // Shares its grid cell with the angle field; RefreshToolControls shows at most one of the two.
    grid->addWidget(label(this, "n/a", kNotApplicable), 6, 1);
    grid->addWidget(label(this, "Sensor Offsets Not Defined", kNoOffsets), 7, 0, 1, 2);
    // This caption and the next two are still printf formats here. RefreshToolControls replaces
    // them with text that carries the tool number.
    grid->addWidget(ui::make_control<QPushButton>(this, kOffsetsCaption, kOffsets), 8, 0, 1, 2);
    grid->addWidget(ui::make_control<QPushButton>(this, kInsertCaption, kInsert), 9, 0, 1, 2);
    grid->addWidget(ui::make_control<QPushButton>(this, kProbeCaption, kProbe), 10, 0, 1, 2);
    grid->addWidget(ui::make_control<QPushButton>(this, "Probe &All Tools", kProbeAll), 11, 0, 1, 2);
    sensorState_ = label(this, "Sensor open", kSensorPicture);
    grid->addWidget(sensorState_, 12, 0, 1, 2);
    auto* done = ui::make_control<QPushButton>(this, "&Done", 1);
    grid->addWidget(done, 13, 1);
    grid->setRowStretch(14, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(grid, 1);
    resize(460, 520);

    connect(Button(kInsert), &QPushButton::clicked, this, [this] { InsertTool(); });
    connect(Button(kGoto), &QPushButton::clicked, this, [this] { GotoSensor(); });
    connect(Button(kTeach), &QPushButton::clicked, this, [this] { TeachSensor(); });
    connect(Button(kOffsets), &QPushButton::clicked, this, [this] { DefineOffsets(); });
    connect(Button(kProbe), &QPushButton::clicked, this, [this] { ProbeSelectedTool(); });
    connect(Button(kProbeAll), &QPushButton::clicked, this, [this] { ProbeAllTools(); });
    connect(done, &QPushButton::clicked, this, [this] { Done(); });
    // Qt reports row -1 when the list has no current row; that is ignored, so the last selected
    // tool stays in force.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) SelectTool(list_->ToolIndex(row));
    });

    // Whole entries of about 60 pixels fill the list.
    list_->setFixedHeight(kListHeight);
    list_->SetEntryHeight(EntryHeightFor(kListHeight));
    list_->SetReferenceHeight(library_->GetDrawingHeight());
    // No value means that the tools aren't limited to stations, so the filter lets every tool
    // pass. An empty vector is different: it lets none pass.
    const std::optional<std::vector<int>> stations = host_.stationTools ? host_.stationTools() : std::nullopt;
    list_->FillTools(library_.get(), CListTools::kDefinedOnly | CListTools::kNoReference,
                     [stations](const CTool&, int index) {
                         return !stations || std::find(stations->begin(), stations->end(), index) != stations->end();
                     });
    // A current tool that isn't in the list gives a negative row, and the first row is taken
    // instead.
    const int row = std::max(0, list_->RowOfTool(host_.currentTool()));
    list_->setCurrentRow(row);
    // The signal comes only when the row really changes, so the tool is also selected directly in
    // case the list already stood on this row.
    if (list_->count() > 0) SelectTool(list_->ToolIndex(row));
    if (!sensorDefined_)
        for (int id : {kGoto, kOffsets}) Button(id)->setEnabled(false);
    ShowSensorPosition();
    timer_ = startTimer(kRefreshMs);
    // The starting state is read before the first tick, so Tick reacts only to later changes. The
    // latch is armed only if the sensor is open at this moment.
    lastTouched_ = host_.sensorTouched && host_.sensorTouched();
    if (host_.armLatch) host_.armLatch(!lastTouched_);
}

// The latch is released however the dialog goes away, so it doesn't stay armed after the window
// that asked for it.
CDlgToolHeightProbe::~CDlgToolHeightProbe() {
    if (timer_) killTimer(timer_);
    if (host_.armLatch) host_.armLatch(false);
}

QPushButton* CDlgToolHeightProbe::Button(int id) const { return ui::find_control_as<QPushButton>(this, id); }

// Positions are kept in inches; the fields and questions use the display unit.
double CDlgToolHeightProbe::Unit() const { return host_.metric && host_.metric() ? kMmPerInch : 1.0; }

void CDlgToolHeightProbe::ShowSensorPosition() {
    if (auto* x = ui::find_control_as<QLineEdit>(this, kSensorX))
        x->setText(QString::number(sensorX_ * Unit(), 'f', 4));
    if (auto* y = ui::find_control_as<QLineEdit>(this, kSensorY))
        y->setText(QString::number(sensorY_ * Unit(), 'f', 4));
}

void CDlgToolHeightProbe::SelectTool(int tool) {
    selected_ = tool;
    RefreshToolControls();
}

// Shows one of three states for the selected tool: no offsets, offsets without a spindle angle
// (n/a), or offsets with an angle. It must run after each change to the selection, the offsets or
// the tool in the spindle, because the captions and button states depend on them.
void CDlgToolHeightProbe::RefreshToolControls() {
    ToolSensorOffsets offsets;
    const bool has = selected_ >= 0 && sensor_.GetToolOffsets(selected_, offsets);
    const bool orient = has && (offsets.Flags & TSO_ORIENT_SPINDLE);
    const double unit = Unit();
    // Without offsets the fields keep their old text, which does no harm because they are hidden
    // below.
    if (has) {
        ui::find_control_as<QLineEdit>(this, kOffsetX)->setText(QString::number(offsets.OffsetX * unit, 'f', 4));
        ui::find_control_as<QLineEdit>(this, kOffsetY)->setText(QString::number(offsets.OffsetY * unit, 'f', 4));
        if (orient)
            ui::find_control_as<QLineEdit>(this, kAngle)->setText(QString::number(offsets.SpindleTurns * 360, 'f', 1));
    }
    for (int id : {1584, 1585, 1586, kOffsetX, kOffsetY}) ui::find_control(this, id)->setVisible(has);
    ui::find_control(this, kAngle)->setVisible(orient);
    ui::find_control(this, kNotApplicable)->setVisible(has && !orient);
    ui::find_control(this, kNoOffsets)->setVisible(!has);
    const bool running = host_.running();
    // Inserting makes sense only for a tool that isn't already in the spindle; probing needs
    // stored offsets, even if they are the centerline's zeros.
    Button(kInsert)->setEnabled(!running && selected_ >= 0 && selected_ != host_.currentTool());
    Button(kProbe)->setEnabled(!running && has);
    Button(kInsert)->setText(QString::fromStdString(with_tool(kInsertCaption, selected_)));
    Button(kProbe)->setText(QString::fromStdString(with_tool(kProbeCaption, selected_)));
    Button(kOffsets)->setText(QString::fromStdString(with_tool(kOffsetsCaption, selected_)));
}

// Skips the five value fields, which were created disabled and must stay so. Enabling affects all
// other children without regard to their own conditions, so the caller has to disable the
// exceptions again afterwards.
void CDlgToolHeightProbe::EnableAll(bool on) {
    for (QWidget* child : findChildren<QWidget*>()) {
        const int id = ui::control_id(child);
        if (id == kSensorX || id == kSensorY || id == kOffsetX || id == kOffsetY || id == kAngle) continue;
        child->setEnabled(on);
    }
}

void CDlgToolHeightProbe::Tick() {
    const bool running = host_.running();
    // Acts only when a run starts or ends, so the controls aren't rewritten on each tick.
    if (running != controlsRunning_) {
        controlsRunning_ = running;
        EnableAll(!running);
        if (!running) {
            if (!sensorDefined_)
                for (int id : {kGoto, kOffsets}) Button(id)->setEnabled(false);
            // Comes after EnableAll, which has just enabled Insert and Probe even where the
            // selected tool doesn't allow them.
            RefreshToolControls();
            if (host_.armLatch) host_.armLatch(!lastTouched_);
        }
    }
    const bool touched = host_.sensorTouched && host_.sensorTouched();
    if (touched == lastTouched_) return;
    lastTouched_ = touched;
    // The latch is left alone during a run; a touch in that time updates only lastTouched_ and the
    // text. The block above sets the latch again from lastTouched_ when the run ends.
    if (!running && host_.armLatch) host_.armLatch(!touched);
    sensorState_->setText(touched ? "Sensor touched" : "Sensor open");
}

void CDlgToolHeightProbe::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) Tick();
}

void CDlgToolHeightProbe::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // only "&Done" closes the window
    QDialog::keyPressEvent(event);
}

bool CDlgToolHeightProbe::Ask(const std::string& text) const {
    return tool_message_text(text, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES;
}

void CDlgToolHeightProbe::Tell(const std::string& text) const {
    tool_message_text(text, shell::MB_OK | shell::MB_ICONINFORMATION);
}

// Codes 0 and 1 both count as success; with any other value the sequences below stop.
bool CDlgToolHeightProbe::RunOk() const {
    const int error = host_.lastError();
    return error == 0 || error == 1;
}

void CDlgToolHeightProbe::InsertTool() {
    if (host_.running() || selected_ < 0 || selected_ == host_.currentTool()) return;
    if (!Ask(with_tool("Insert Tool %d?", selected_))) return;
    // Nothing is read back here, unlike in EnsureToolInserted. Tick refreshes the controls when it
    // sees the run end.
    host_.startToolChange(selected_);
}

// Returns true only if the host reports the selected tool as the current one, so a change that was
// refused or failed stops the caller. ProbeAllTools passes false for ask because it has already
// asked once for the whole batch.
bool CDlgToolHeightProbe::EnsureToolInserted(bool ask) {
    if (host_.running()) return false;
    if (selected_ == host_.currentTool()) return true;
    if (ask && !Ask(with_tool("Tool %d must be inserted first.\nInsert it now?", selected_))) return false;
    host_.toolChangeAndWait(selected_);
    if (host_.currentTool() != selected_) return false;
    RefreshToolControls();
    return true;
}

void CDlgToolHeightProbe::GotoSensor() {
    if (host_.running()) return;
    if (!Ask("This will perform a RAPID move first to Z0,\nthen to the Sensor's location (in X & Y).\n\nAre you sure "
             "you want to do this?"))
        return;
    if (!sensorDefined_) return Tell("Sensor Position Not Defined");
    const double unit = Unit();
    // The Z move is a line of its own ahead of X and Y, so the sideways travel happens at Z0.
    // Coordinates go out in the display unit: a stored X of 2 inches becomes X50.800000 in metric
    // mode.
    host_.runLinesAndWait({"G53Z0\r\n", printf_text("G53X%.6lfY%.6lf\r\n", sensorX_ * unit, sensorY_ * unit)});
}

void CDlgToolHeightProbe::TeachSensor() {
    if (host_.running() || !host_.requireHomed()) return;
    ToolProbeHost::JogRequest request;
    request.teach = true;
    request.title = "Teach Tool Height Sensor Position";
    request.prompt = "To locate sensor, jog to it and touch it with the tool";
    request.start = {sensorX_, sensorY_, sensorZ_, 0};
    const auto captured = host_.jogToSensor(request);
    // Giving up here or answering No to the question below leaves the old position untouched.
    // Captured values are X, Y, Z and spindle turns, with lengths in inches.
    if (!captured) return;
    const double unit = Unit();
    if (!Ask(printf_text("Set Tool Height Sensor Position to ( %.4lf, %.4lf )?", (*captured)[0] * unit,
                         (*captured)[1] * unit)))
        return;
    sensorX_ = (*captured)[0];
    sensorY_ = (*captured)[1];
    sensorZ_ = (*captured)[2];
    sensorDefined_ = true;
    sensor_.SetSensorPosition(sensorX_, sensorY_, sensorZ_);
    ShowSensorPosition();
    Tell(
        "Repositioning the Tool Height Sensor requires re-calibrating all tools.\nYou should now probe all tools to "
        "insure proper offsets are assigned.");
    changed_ = true;
    // Both buttons were disabled while no position was defined, and they can be used from now on.
    for (int id : {kGoto, kOffsets}) Button(id)->setEnabled(true);
}

void CDlgToolHeightProbe::DefineOffsets() {
    if (host_.running() || !host_.requireHomed() || selected_ < 0) return;
    ToolSensorOffsets offsets;
    const bool has = sensor_.GetToolOffsets(selected_, offsets);
    // The prompt is told whether the tool already has manual offsets, meaning stored ones without
    // the centerline flag. An answer that is neither of the two choices changes nothing.
    const int choice = host_.offsetPrompt(has && !(offsets.Flags & TSO_CENTERLINE));
    if (choice == kCenterlineChoice) {
        // The question comes only if there are offsets to lose; a tool without offsets is set to
        // the centerline straight away.
        if (has && !Ask("Reset Offsets for this tool to probe on the tool's centerline?")) return;
        sensor_.SetToolOffsets(selected_, {TSO_CENTERLINE, 0, 0, 0});
        changed_ = true;
        RefreshToolControls();
    } else if (choice == kManualChoice) {
        DefineOffsetsManually();
    }
}

void CDlgToolHeightProbe::DefineOffsetsManually() {
    // The tool has to be in the spindle first, because the operator jogs this very tool to the
    // sensor. If the change is declined or fails, nothing is moved or stored.
    if (host_.running() || !host_.requireHomed() || !EnsureToolInserted(true)) return;
    const bool orient = host_.supportsOrientation();
    const double unit = Unit();
    std::vector<std::string> lines{"G53Z0\r\n", printf_text("G53X%.6lfY%.6lf\r\n", sensorX_ * unit, sensorY_ * unit)};
    // P selects the spindle preparation; Q would be read as a check
    // tolerance and the line would measure and store a height.
    if (orient) lines.push_back("G131.2P99\r\n");
    host_.runLinesAndWait(lines);
    // Stops before the jog if the approach failed, since the tool may not be over the sensor.
    if (!RunOk()) return;
    ToolProbeHost::JogRequest request;
    request.title = "Define Tool Height and Sensor Offsets";
    request.prompt = orient ? "Position spindle as necessary and jog tool to sensor" : "Jog tool to sensor";
    ToolSensorOffsets old;
    if (sensor_.GetToolOffsets(selected_, old)) request.start = {old.OffsetX, old.OffsetY, 0, old.SpindleTurns};
    const auto captured = host_.jogToSensor(request);
    if (!captured) return;
    uint8_t flags = 0;
    char ask[128];
    std::snprintf(ask, sizeof ask, "Should the spindle be rotated to %g degrees when measuring this tool?",
                  (*captured)[3] * 360);
    // The question is put only if the machine can orient its spindle. Otherwise flags stays 0 and
    // the dialog shows n/a for the angle.
    if (orient && Ask(ask)) flags = TSO_ORIENT_SPINDLE;
    // Offsets are stored relative to the sensor: with the sensor at X 10 and the tool captured at
    // X 10.25, OffsetX is 0.25.
    sensor_.SetToolOffsets(selected_, {flags, (*captured)[0] - sensorX_, (*captured)[1] - sensorY_, (*captured)[3]});
    changed_ = true;
    RefreshToolControls();
}

void CDlgToolHeightProbe::ProbeSelectedTool() {
    ToolSensorOffsets offsets;
    // The offsets are fetched only to see that the tool has some; their values aren't used here.
    if (!host_.requireHomed() || selected_ < 0 || !sensor_.GetToolOffsets(selected_, offsets)) return;
    if (!EnsureToolInserted(true)) return;
    host_.runLinesAndWait({"G131.2\r\n"});
    changed_ = true;
    RefreshToolControls();
}

void CDlgToolHeightProbe::ProbeAllTools() {
    if (host_.running() || !host_.requireHomed() || selected_ < 0) return;
    const std::optional<std::vector<int>> stations = host_.stationTools ? host_.stationTools() : std::nullopt;
    std::vector<int> candidates;
    if (stations) {
        // With stations given, the batch follows their order; otherwise it goes through the
        // library by index. The loop below sorts out the tools that can't be probed.
        candidates = *stations;
    } else {
        for (int i = 0; i < library_->ToolCount(); ++i) candidates.push_back(i);
    }
    const char* what =
        stations ? "all of the tools specified to be in the ATC" : "all tools defined in your tool library";
    const std::string ask = std::string("This will go through ") + what +
                            " and will update\ntheir tool length offsets by probing them against the tool height "
                            "sensor.\n\nTools that have not had their Offset defined will be skipped.\n\nDo you want "
                            "to proceed?";
    if (!Ask(ask)) return;
    // The selected tool goes first, and the loop then passes over it. An error at this point ends
    // the batch before other tools are touched.
    ProbeSelectedTool();
    if (!RunOk()) return;
    std::string report = std::to_string(selected_);
    const int first = selected_;
    bool interrupted = false;
    for (int tool : candidates) {
        ToolSensorOffsets offsets;
        const int row = list_->RowOfTool(tool);
        // Passes over the first tool, tools that aren't in the list, and tools without offsets.
        if (tool == first || row < 0 || !sensor_.GetToolOffsets(tool, offsets)) continue;
        list_->setCurrentRow(row);
        // ProbeSelectedTool works on selected_, so the selection is set directly and doesn't
        // depend on the list sending a change of row.
        SelectTool(tool);
        // A tool that can't be inserted is skipped and the batch goes on, whereas a failed run
        // below ends it. Inserting the tool here also means that ProbeSelectedTool finds it in
        // place and doesn't ask again.
        if (!EnsureToolInserted(false)) continue;
        ProbeSelectedTool();
        if (!RunOk()) {
            interrupted = true;
            break;
        }
        report += ", " + std::to_string(tool);
    }
    Tell((interrupted ? "Probing Interrupted after updating tools: " : "Updated Tool Offsets for tools: ") + report);
    changed_ = true;
}

void CDlgToolHeightProbe::Done() {
    if (changed_) {
        // Without a change neither save runs and the file stays as it was. The sensor and the
        // library use the same path, the sensor first.
        sensor_.Save(*library_, libraryPath_);
        library_->Save(libraryPath_);
    }
    done(QDialog::Accepted);
    // Deletion waits for the event loop, because this runs inside the click handler of a button
    // that the dialog owns.
    deleteLater();
}
