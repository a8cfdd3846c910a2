// The tool-height sensor window and its jog window on a simulated machine:
// what a tool without offsets shows, the MDI lines of going to the sensor,
// Probe All's report, saving only after changes, and the jog filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <utility>

#include "control/kernel/core/control_context.h"
#include "control/tooling/tool_height_probe.h"
#include "control/tooling/ui/dlg_jog_tool_probe.h"
#include "control/tooling/ui/dlg_tool_height_probe.h"
#include "control/tooling/ui/list_tools.h"
#include "control/tooling/ui/tool_probe_open.h"
#include "control/tooling/ui/tests/tool_dialog_test_support.h"
#include "platform/files/tests/test_folder.h"

namespace tool_height_probe_dialog_test {

using namespace tool_dialog_test;

// Runs the sensor window and its jog window against a machine made of plain variables. The
// window's host callbacks read and write them: MDI lines are recorded and not executed, tool
// changes take effect at once, and questions are answered from a queue that a test fills before
// the call that asks. The jog window tests use a sensor link over local variables and call its
// watch step by hand, so a touch, a capture and the end of motion happen in a fixed order.
struct Machine {
    bool running = false;
    int current = 1;
    int failOnTool = -1;  // the measurement of this tool stops with code 3
    int lastError = 0;
    bool metric = false;
    bool touched = false;
    std::optional<std::vector<int>> stations;
    std::vector<std::string> lines;
    std::vector<int> probed;
};

// Tools 1, 3 and 5 measure on the centre line, tool 2 with an offset and a turned spindle, while 4
// and 6 are defined but have no sensor data; tests pick a tool by which of these they need. The
// host's callbacks refer to m, so the window is deleted in the destructor body, before the members
// go.
struct SensorWindow {
    Machine m;
    Answers answers;
    platform::test::TempFolder temp;  // a folder of its own: ctest runs tests side by side
    std::filesystem::path folder = temp.path();
    std::string path = (folder / "Tools.INI").string();
    std::shared_ptr<CToolLibrary> library;
    CToolHeightProbe sensor;
    CDlgToolHeightProbe* window = nullptr;

    explicit SensorWindow(bool sensorDefined = true, std::optional<std::vector<int>> stations = std::nullopt,
                          bool metric = false) {
        std::filesystem::create_directories(folder);
        std::filesystem::remove(path);
        m.stations = std::move(stations);
        m.metric = metric;
        CToolLibrary start = sample_library();
        for (int t = 3; t <= 6; ++t) start.SetTool(t, make_tool(TOOL_END_MILL, 0.25, 1.0));
        library = std::make_shared<CToolLibrary>(start);
        if (sensorDefined) sensor.SetSensorPosition(5, 2, -3);
        for (int t : {1, 3, 5}) sensor.SetToolOffsets(t, {TSO_CENTERLINE, 0, 0, 0});
        // The last value is a spindle angle in turns: 0.25 shows as 90.0 degrees.
        sensor.SetToolOffsets(2, {TSO_ORIENT_SPINDLE, 0.1, 0.2, 0.25});
        ToolProbeHost host;
        Machine& mm = m;
        host.running = [&mm] { return mm.running; };
        host.requireHomed = [] { return true; };
        host.currentTool = [&mm] { return mm.current; };
        host.startToolChange = [&mm](int tool) { mm.current = tool; };
        host.toolChangeAndWait = [&mm](int tool) { mm.current = tool; };
        host.runLinesAndWait = [&mm](const std::vector<std::string>& lines) {
            mm.lines.insert(mm.lines.end(), lines.begin(), lines.end());
            // Cleared for each run of lines, so that a failed measurement does not also fail the
            // next one.
            mm.lastError = 0;
            // Only the bare line counts as a measurement; G131.2P99 does not match and leaves
            // probed alone. The tool is recorded before the failure is set, so a failed one is in
            // probed too.
            if (lines.size() == 1 && lines[0] == "G131.2\r\n") {
                mm.probed.push_back(mm.current);
                if (mm.current == mm.failOnTool) mm.lastError = 3;
            }
        };
        host.lastError = [&mm] { return mm.lastError; };
        host.metric = [&mm] { return mm.metric; };
        host.stationTools = [&mm] { return mm.stations; };
        host.sensorTouched = [&mm] { return mm.touched; };
        host.supportsOrientation = [] { return true; };
        host.offsetPrompt = [](bool) { return CDlgToolHeightProbe::kManualChoice; };
        // Returns at once with a fixed capture: X, Y and Z in inches and the spindle at half a
        // turn.
        host.jogToSensor = [](const ToolProbeHost::JogRequest&) {
            return std::optional<std::array<double, 4>>(std::array<double, 4>{5.5, 2.25, -3, 0.5});
        };
        window = new CDlgToolHeightProbe(library, path, sensor, host);
        window->show();
    }
    ~SensorWindow() {
        delete window;
        std::filesystem::remove_all(folder);
    }
    bool Visible(int id) { return ui::find_control(window, id)->isVisibleTo(window); }
    std::string Text(int id) { return ui::find_control_as<QLineEdit>(window, id)->text().toStdString(); }
    QPushButton* Button(int id) { return ui::find_control_as<QPushButton>(window, id); }
};

// The simulated mill reaches the window with Caps Lock as its sensor; a
// card needs its sensor; every machine must be homed first.
TEST(ToolHeightProbeWindow, OpensOnAHomedSimulationOrACardWithItsSensor) {
    struct Case {
        uint8_t kind;
        bool homed;
        uint32_t capabilities;
        bool available;
    };
    // The last case is homed and has the sensor capability, and is still refused because of its
    // kind.
    const Case cases[] = {
        {KIND_SIMULATION, true, 0, true},
        {KIND_SIMULATION, false, 0, false},
        {KIND_NEXTMOVE, true, CAP_TOOL_SENSOR, true},
        {KIND_NEXTMOVE, true, 0, false},
        {KIND_NEXTMOVE, false, CAP_TOOL_SENSOR, false},
        {KIND_STEPPER, true, CAP_TOOL_SENSOR, false},
    };
    for (const Case& c : cases) {
        ControlContext ctx;
        ctx.kind = c.kind;
        ctx.capabilities = c.capabilities;
        ctx.runFlags = c.homed ? uint32_t{RUN_HOMED} : 0u;
        EXPECT_EQ(tool_probe_available(&ctx), c.available) << int(c.kind) << " " << c.homed << " " << c.capabilities;
    }
    EXPECT_FALSE(tool_probe_available(nullptr));
}

TEST(ToolHeightProbeWindow, EntriesFillTheListInWholeSixtyPixelSteps) {
    struct Case {
        int height, entry;
    };
    // 420 holds 7 entries of 60. 450 is divided among 7, giving 64 with the rest cut off, and 470
    // among 8, giving 58. A height of 30 holds no whole entry, so a single entry takes it all.
    for (const Case c : {Case{420, 60}, Case{450, 64}, Case{470, 58}, Case{30, 30}})
        EXPECT_EQ(CDlgToolHeightProbe::EntryHeightFor(c.height), c.entry) << c.height;
}

TEST(ToolHeightProbeWindow, ShowsWhatTheToolsSensorDataSays) {
    SensorWindow w;
    EXPECT_EQ(w.window->SelectedTool(), 1);                       // the current tool
    EXPECT_TRUE(w.Visible(CDlgToolHeightProbe::kNotApplicable));  // centre line: no spindle angle
    EXPECT_FALSE(w.Visible(CDlgToolHeightProbe::kNoOffsets));
    EXPECT_TRUE(w.Button(CDlgToolHeightProbe::kProbe)->isEnabled());
    EXPECT_EQ(w.Button(CDlgToolHeightProbe::kProbe)->text(), "&Probe Tool 1");
    // Without offsets there is no position to measure this tool at, so Probe is off. Insert stays
    // on, since defining the offsets begins with the tool in the spindle.
    w.window->SelectTool(4);
    EXPECT_TRUE(w.Visible(CDlgToolHeightProbe::kNoOffsets));
    EXPECT_FALSE(w.Visible(CDlgToolHeightProbe::kOffsetX));
    EXPECT_FALSE(w.Button(CDlgToolHeightProbe::kProbe)->isEnabled());
    EXPECT_TRUE(w.Button(CDlgToolHeightProbe::kInsert)->isEnabled());
    w.window->SelectTool(2);
    EXPECT_TRUE(w.Visible(CDlgToolHeightProbe::kAngle));
    EXPECT_FALSE(w.Visible(CDlgToolHeightProbe::kNotApplicable));
    EXPECT_EQ(ui::find_control_as<QLineEdit>(w.window, CDlgToolHeightProbe::kAngle)->text(), "90.0");
}

// Sensor (5, 2) and tool 2's offsets (0.1, 0.2) are kept in inches; the
// teach captures (5.5, 2.25).
TEST(ToolHeightProbeWindow, LengthFieldsFollowTheDisplayUnit) {
    struct Case {
        bool metric;
        const char *sensorX, *sensorY, *offsetX, *offsetY, *taughtX, *taughtY;
    };
    // The metric row is the inch row times 25.4: 5 gives 127, 0.1 gives 2.54, and the taught 5.5
    // gives 139.7.
    const Case cases[] = {
        {false, "5.0000", "2.0000", "0.1000", "0.2000", "5.5000", "2.2500"},
        {true, "127.0000", "50.8000", "2.5400", "5.0800", "139.7000", "57.1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric ? "mm" : "inch");
        SensorWindow w(true, std::nullopt, c.metric);
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kSensorX), c.sensorX);
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kSensorY), c.sensorY);
        w.window->SelectTool(2);
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kOffsetX), c.offsetX);
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kOffsetY), c.offsetY);
        w.answers.queued = {shell::IDYES};
        // After the queued Yes the host's capture replaces the sensor position. It arrives in
        // inches in both cases, so the metric fields have to convert it.
        w.window->TeachSensor();
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kSensorX), c.taughtX);
        EXPECT_EQ(w.Text(CDlgToolHeightProbe::kSensorY), c.taughtY);
    }
}

TEST(ToolHeightProbeWindow, WithAnAutomaticChangerOnlyStationToolsAreListed) {
    // The stations name 3 before 1, but the list goes by tool number and leaves out 2, 4, 5 and 6.
    SensorWindow w(true, std::vector<int>{3, 1});
    ASSERT_EQ(w.window->List()->count(), 2);
    EXPECT_EQ(w.window->List()->ToolIndex(0), 1);
    EXPECT_EQ(w.window->List()->ToolIndex(1), 3);
}

TEST(ToolHeightProbeWindow, GotoRunsTheRapidMovesOrSaysThePositionIsMissing) {
    {
        SensorWindow w;
        // Set after the window opened, so the unit has to be read when the lines are made.
        w.m.metric = true;
        w.answers.queued = {shell::IDYES};
        w.window->GotoSensor();
        // Z goes to machine zero first, so the tool is up before it travels in X and Y. G53 makes
        // these machine coordinates, and the sensor's 5 and 2 inches are written as 127 and 50.8
        // mm.
        EXPECT_EQ(w.m.lines, (std::vector<std::string>{"G53Z0\r\n", "G53X127.000000Y50.800000\r\n"}));
    }
    {
        SensorWindow w(false);
        EXPECT_FALSE(w.Button(CDlgToolHeightProbe::kGoto)->isEnabled());
        w.answers.queued = {shell::IDYES};
        // Called past the disabled button, so the method has to check the position itself and send
        // no line.
        w.window->GotoSensor();
        EXPECT_TRUE(w.m.lines.empty());
        EXPECT_TRUE(w.answers.Saw("Sensor Position Not Defined"));
    }
}

TEST(ToolHeightProbeWindow, ProbeAllSkipsToolsWithoutOffsetsAndTheSelectedOne) {
    SensorWindow w;
    w.window->SelectTool(3);
    w.m.current = 3;
    w.answers.queued = {shell::IDYES};
    // The selected tool is measured first and then skipped in the pass through the list, so no
    // tool is probed twice.
    w.window->ProbeAllTools();
    // Tool 3 first, then 1, 2 and 5; 4 and 6 have no sensor data, 0 is not listed.
    EXPECT_EQ(w.m.probed, (std::vector<int>{3, 1, 2, 5}));
    EXPECT_TRUE(w.answers.Saw("Updated Tool Offsets for tools: 3, 1, 2, 5"));
    EXPECT_TRUE(w.window->Changed());
}

TEST(ToolHeightProbeWindow, AFailedMeasurementInterruptsProbeAll) {
    SensorWindow w;
    // The run starts with tool 1, the current one. Tool 2 is attempted and fails, so it is in
    // probed but not in the report, and 3 and 5 are not reached.
    w.m.failOnTool = 2;
    w.answers.queued = {shell::IDYES};
    w.window->ProbeAllTools();
    EXPECT_EQ(w.m.probed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(w.answers.Saw("Probing Interrupted after updating tools: 1"));
}

TEST(ToolHeightProbeWindow, ManualOffsetsPrepareTheSpindleWithoutMeasuring) {
    SensorWindow w;
    w.window->SelectTool(4);
    w.answers.queued = {shell::IDYES, shell::IDNO};  // insert tool 4; no spindle orientation
    w.window->DefineOffsets();
    // The same moves as going to the sensor, here in inches, followed by the P99 line in place of
    // the measuring one.
    EXPECT_EQ(w.m.lines, (std::vector<std::string>{"G53Z0\r\n", "G53X5.000000Y2.000000\r\n", "G131.2P99\r\n"}));
    ToolSensorOffsets stored;
    ASSERT_TRUE(w.sensor.GetToolOffsets(4, stored));
    EXPECT_EQ(stored.Flags, 0);
    // An offset is the jogged position less the sensor's: 5.5 - 5 = 0.5 and 2.25 - 2 = 0.25.
    EXPECT_DOUBLE_EQ(stored.OffsetX, 0.5);
    EXPECT_DOUBLE_EQ(stored.OffsetY, 0.25);
    EXPECT_TRUE(w.Visible(CDlgToolHeightProbe::kNotApplicable));
    EXPECT_TRUE(w.m.probed.empty());
}

TEST(ToolHeightProbeWindow, DoneSavesOnlyAfterChangesAndEscapeDoesNothing) {
    {
        SensorWindow w;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.window, &escape);
        EXPECT_TRUE(w.window->isVisible());
        w.window->Done();
        EXPECT_FALSE(std::filesystem::exists(w.path));
    }
    {
        SensorWindow w;
        w.answers.queued = {shell::IDYES};
        w.window->TeachSensor();
        // Teaching marks the window as changed, so Done writes the file; without a change, as
        // above, it writes none.
        w.window->Done();
        ASSERT_TRUE(std::filesystem::exists(w.path));
        CToolLibrary saved;
        saved.Load(w.path);
        CToolHeightProbe reread;
        reread.Load(saved, w.path);
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(reread.GetSensorPosition(x, y, z));
        EXPECT_DOUBLE_EQ(x, 5.5);
        // The whole library is written, tools included, not the sensor position alone.
        EXPECT_TRUE(saved.IsToolDefined(3));
    }
}

// The jog window: touching, only Z+ passes; a touch the latch missed warns
// once the axes stand still.
TEST(JogToolProbe, TouchingTheSensorLetsOnlyZPlusThrough) {
    ControlContext ctx;
    bool touched = false;
    ToolSensorLink link;
    link.touched = [&] { return touched; };
    CDlgJogToolProbe dialog(false, "t", "p", {}, link, nullptr, &ctx);
    ctx.quadrantNeg[1] = 0;
    // The third argument of FilterJog picks an entry of quadrantNeg, whose bits mark the axes that
    // move in minus. Entry 2 holds the Z bit, so Z with 2 is a move down and is blocked, while Z
    // with 1 goes up and passes.
    ctx.quadrantNeg[2] = CDlgJogToolProbe::kZAxis;
    int continuous = 1;
    EXPECT_EQ(dialog.FilterJog(0x1, continuous, 0), 0x1);
    touched = true;
    EXPECT_EQ(dialog.FilterJog(0x1, continuous, 0), 0);
    EXPECT_EQ(dialog.FilterJog(CDlgJogToolProbe::kZAxis, continuous, 1), CDlgJogToolProbe::kZAxis);
    EXPECT_EQ(dialog.FilterJog(CDlgJogToolProbe::kZAxis, continuous, 2), 0);
}

TEST(JogToolProbe, AMissedLatchWarnsOnceTheAxesStop) {
    ControlContext ctx;
    Answers answers;
    bool touched = false, moving = true;
    int stops = 0;
    std::optional<std::array<double, 4>> latch;
    ToolSensorLink link;
    link.touched = [&] { return touched; };
    link.axesMoving = [&] { return moving; };
    link.stopMotion = [&] { ++stops; };
    link.latched = [&] { return latch; };
    CDlgJogToolProbe dialog(false, "t", "p", {}, link, nullptr, &ctx);
    dialog.show();
    touched = true;
    // Each call is one look at the link. This first one sees the touch and stops the motion, but
    // finds no capture, so Continue stays off.
    dialog.WatchSensor();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(dialog.ContinueEnabled());
    dialog.WatchSensor();
    EXPECT_TRUE(answers.texts.empty());  // still moving
    moving = false;
    dialog.WatchSensor();
    EXPECT_TRUE(answers.Saw("Warning: Position wasn't properly captured."));
    // The release has to be seen before another touch counts as a new one.
    touched = false;
    dialog.WatchSensor();
    latch = std::array<double, 4>{1, 2, 3, 4.25};
    touched = true;
    dialog.WatchSensor();
    EXPECT_TRUE(dialog.ContinueEnabled());
    // Whole turns are dropped from the spindle value: 4.25 turns become 0.25.
    EXPECT_EQ(dialog.Captured(), (std::array<double, 4>{1, 2, 3, 0.25}));
}

// The captured values line of the jog window.
std::string captured_text(const CDlgJogToolProbe& dialog) {
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (l->text().startsWith("X: ")) return l->text().toStdString();
    return {};
}

// Lengths in the display unit, the spindle angle in degrees either way.
TEST(JogToolProbe, ShowsCapturedLengthsInTheDisplayUnit) {
    struct Case {
        bool teach, metric;
        std::array<double, 4> start;
        const char* shown;
    };
    // Teaching shows X, Y and Z; otherwise the angle takes Z's place. Metric lengths are
    // multiplied by 25.4, so -0.5 becomes -12.7, while the angle is turns times 360 in either
    // unit: 0.25 gives 90.0.
    const Case cases[] = {
        {true, false, {1, 2, -0.5, 0}, "X: 1.0000   Y: 2.0000   Z: -0.5000"},
        {true, true, {1, 2, -0.5, 0}, "X: 25.4000   Y: 50.8000   Z: -12.7000"},
        {false, true, {0.1, 0.2, 0, 0.25}, "X: 2.5400   Y: 5.0800   Angle: 90.0"},
    };
    for (const Case& c : cases) {
        ControlContext ctx;
        ctx.metric = c.metric ? 1 : 0;
        CDlgJogToolProbe dialog(c.teach, "t", "p", c.start, ToolSensorLink{}, nullptr, &ctx);
        dialog.show();
        EXPECT_EQ(captured_text(dialog), c.shown);
    }
}

// The card keeps a capture until it is cleared: one left from a touch made
// before the window opened must not complete this window's capture.
TEST(JogToolProbe, ACaptureFromBeforeTheWindowOpenedDoesNotCount) {
    ControlContext ctx;
    Answers answers;
    bool touched = false;
    std::optional<std::array<double, 4>> held = std::array<double, 4>{9, 9, 9, 0};
    ToolSensorLink link;
    link.touched = [&] { return touched; };
    link.axesMoving = [] { return false; };
    // Reading hands the capture over once and leaves none behind.
    link.latched = [&] { return std::exchange(held, std::nullopt); };
    link.clearLatch = [&] { held.reset(); };
    const std::array<double, 4> start{1, 2, 3, 0};
    CDlgJogToolProbe dialog(true, "t", "p", start, link, nullptr, &ctx);
    dialog.show();
    touched = true;
    dialog.WatchSensor();
    EXPECT_FALSE(dialog.ContinueEnabled());
    // Had the old capture counted, X, Y and Z would all be 9 here.
    EXPECT_EQ(dialog.Captured(), start);
}

}  // namespace tool_height_probe_dialog_test
