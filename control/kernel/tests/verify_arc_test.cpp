// A verify run that draws nothing takes each arc whole instead of queueing
// its chords; where every line leaves the machine must stay the same to the
// bit as with the chords, which a run with a hook on the feed moves (as a
// drawing puts there) still makes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

using run_test::RunFixture;

// Where a line left the machine: the last target's bits and the type of the
// command that set it.
struct LineEnd {
    // Targets are kept as raw bits, so the comparison tells 0.0 from -0.0 and sees a difference in
    // the last place that a tolerance would hide.
    std::array<uint64_t, 4> target{};
    // Shows whether an arc or something else moved the machine last. The test does not compare it
    // between runs, since a chorded arc and a whole one end in different command types.
    int32_t commandType = 0;
    bool operator==(const LineEnd&) const = default;
};

class LineEndHost;
// The hooks are plain functions without an object, so they reach the recording host and the
// displaced handlers through these globals. g_host is set only between InstallRecordingHooks and
// FinishRecording.
LineEndHost* g_host = nullptr;
CommandHandler g_lineHandler = nullptr;
CommandHandler g_feedHandler = nullptr;

class LineEndHost : public HeadlessRunHost {
public:
    // Saves the handlers in force before replacing them, since the hooks pass each message on to
    // them. The feed hook goes in only when drawsMoves is set, and its presence is what makes the
    // run cut arcs into chords.
    void InstallRecordingHooks(ControlContext* ctx) override {
        g_host = this;
        g_lineHandler = ctx->handlers[CMD_LINE];
        ctx->handlers[CMD_LINE] = line_hook;
        if (!drawsMoves) return;
        g_feedHandler = ctx->handlers[CMD_FEED_MOVE];
        ctx->handlers[CMD_FEED_MOVE] = feed_hook;
    }
    void FinishRecording(ControlContext* ctx) override {
        // line_hook records when a line starts, which is where the line before it ended. The last
        // line has no successor, so its end is taken here.
        Record(ctx);
        ctx->handlers[CMD_LINE] = g_lineHandler;
        if (drawsMoves) ctx->handlers[CMD_FEED_MOVE] = g_feedHandler;
        g_host = nullptr;
    }

    // Read both when the hooks go in and when they come out, so it must not change during a run.
    bool drawsMoves = false;
    std::vector<LineEnd> ends;
    int chords = 0;

private:
    void Record(const ControlContext* ctx) {
        LineEnd end;
        for (int i = 0; i < 4; ++i) end.target[i] = std::bit_cast<uint64_t>(ctx->lastTarget[i]);
        end.commandType = ctx->lastCommandType;
        ends.push_back(end);
    }
    // The first entry recorded is the state before the first line has moved anything. Recording
    // comes before the real handler runs, so that handler cannot alter what is stored.
    static int32_t line_hook(void* first, void* second, int32_t message) {
        if (message == HM_START && g_host) g_host->Record(static_cast<ControlContext*>(first));
        return g_lineHandler(first, second, message);
    }
    // Counts marked chords at HM_START only, so the other messages for the same move do not count
    // it again.
    static int32_t feed_hook(void* first, void* second, int32_t message) {
        const auto* node = static_cast<const QueueNode*>(second);
        if (message == HM_START && g_host && node->block->line.flags & LINE_CHORD_MARK) ++g_host->chords;
        return g_feedHandler(first, second, message);
    }
};

struct ArcProgram {
    const char* name;
    const char* text;
};

// GoogleTest finds this by name and prints the program's name in failure messages instead of the
// bytes of the struct.
void PrintTo(const ArcProgram& program, std::ostream* out) { *out << program.name; }

// Each program needs at least one arc that is the last command of its line, because the test
// expects chords in one run and an arc type among the line ends of the other.
const ArcProgram kArcPrograms[] = {
    {"half and full circles",
     "G90 G20 G17\nG0 X2 Y-3\nG1 Z-0.1 F30\nG2 X4 Y-3 I1 J0\nG3 X2 Y-3 I-1 J0\n"
     "G2 X2 Y-3 I1 J0\nM2\n"},
    // The last chord of a quarter barely moves one axis.
    {"quarters ending on tangents", "G90 G20\nG0 X2 Y-3\nG2 X3 Y-2 I1 J0\nG3 X2 Y-1 I-1 J0\nG2 X1.9 Y-1.1 R0.1\nM2\n"},
    // A third axis given with less change than the smallest distance is
    // no chord axis: it stays where it was.
    {"helices, and a climb below the smallest distance",
     "G90 G20\nG0 X2 Y-3 Z-0.1\nG3 X2 Y-3 Z-0.1001 I-1 J0\nG2 X3 Y-3 Z-0.4 I0.5 J0\nG3 X3.5 Y-3 Z-0.39999 R0.25\n"
     "M2\n"},
    {"plane words left out", "G90 G20\nG0 X2 Y-3\nG3 X4 I1 J0\nG2 Y-2 I0.3 J0.5\nM2\n"},
    {"the other planes",
     "G90 G20\nG0 X4 Y-3 Z-0.1\nG18 G2 X4.5 Z-0.2 I0.15 K-0.05\nG3 X4.2 Z-0.1 Y-3.2 R0.2\n"
     "G19 G2 Y-3.6 Z-0.2 J-0.2 K-0.05\nG3 Y-3.2 Z-0.1 X4.3 R0.25\nM2\n"},
    {"chord steps, incremental and metric",
     "G90 G20\nG0 X4 Y-3\nG2 X4.1 Y-3.1 I0.05 J-0.05 L0.0005\nG2 X4.2 Y-3.1 I0.05 J0 L5\n"
     "G91 G2 X0.2 Y0.2 I0.2 J0\nG3 X-0.2 Y-0.2 Z0.00002 I0 J-0.2\nG90 G21 G2 X110 Y-80 I1 J1 F500\n"
     "G3 X110.001 Y-80 Z-2.5 I-0.5 J0\nM2\n"},
    {"under cutter compensation",
     "G90 G20\nG0 X0 Y0\nG41 D1 G1 X1 Y0 F10\nG2 X2 Y-1 I0 J-1\nG3 X3 Y-2 R1\n"
     "G1 X4\nG40 X5 Y-3\nM2\n"},
    {"in a sub-program called three times",
     "G90 G20\nG0 X1 Y-1\nM98 P100 L3\nM2\nO100\nG91 G2 X0.2 Y0 I0.1 J0\nG3 X0.1 Y0.1 R0.1\nM99\n"},
    {"an error after the arcs", "G90 G20\nG0 X2 Y-3\nG2 X4 Y-3 I1 J0\nG3 X2 Y-3 I-1 J0\nG1 X1 Y1 Q\nM2\n"},
    {"radii that differ", "G90 G20\nG0 X2 Y-3\nG2 X4 Y-3 I1 J0\nG2 X9 Y-3 I0.1 J0\nG1 X0\nM2\n"},
};

class VerifyArcTest : public RunFixture, public ::testing::WithParamInterface<ArcProgram> {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        ctl_set_run_flags(ctx, RUN_SUBPROGRAMS, 1);
        run_set_host(&lineEnds);
    }
    // The run must stop pointing at lineEnds before the fixture, which owns it, is destroyed.
    void TearDown() override {
        run_set_host(&host);
        RunFixture::TearDown();
    }
    // Sets the mode before the run, because the hooks are chosen at its start, and empties the
    // results of the previous run.
    RunOutcome Verify(bool drawsMoves) {
        lineEnds.drawsMoves = drawsMoves;
        lineEnds.ends.clear();
        lineEnds.chords = 0;
        return RunProgram(GetParam().text, true);
    }

    LineEndHost lineEnds;
};

// The chorded run is the reference. Its ends are copied because the second Verify clears them. The
// chord count above zero and the arc type found in the second run prove that the two runs really
// took different paths, so equal targets mean something.
TEST_P(VerifyArcTest, EveryLineEndsWhereTheChordsWouldHaveLeftIt) {
    const RunOutcome chorded = Verify(true);
    const std::vector<LineEnd> withChords = lineEnds.ends;
    EXPECT_GT(lineEnds.chords, 0);
    const RunOutcome whole = Verify(false);
    EXPECT_EQ(whole.stopCode, chorded.stopCode);
    EXPECT_EQ(whole.text, chorded.text);
    EXPECT_EQ(whole.line, chorded.line);
    EXPECT_EQ(whole.column, chorded.column);
    // An assertion that stops the test, since the loop below indexes both vectors by the same
    // number.
    ASSERT_EQ(lineEnds.ends.size(), withChords.size());
    bool arcTakenWhole = false;
    for (std::size_t i = 0; i < withChords.size(); ++i) {
        EXPECT_EQ(lineEnds.ends[i].target, withChords[i].target) << "line end " << i;
        const int32_t type = lineEnds.ends[i].commandType;
        arcTakenWhole = arcTakenWhole || type == CMD_ARC_CW || type == CMD_ARC_CCW;
    }
    EXPECT_TRUE(arcTakenWhole);
}

// GoogleTest wants unique test names without spaces or punctuation, so "half and full circles"
// becomes "halfandfullcircles". Two names that differ only in such characters would clash.
INSTANTIATE_TEST_SUITE_P(Arcs, VerifyArcTest, ::testing::ValuesIn(kArcPrograms), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

}  // namespace
