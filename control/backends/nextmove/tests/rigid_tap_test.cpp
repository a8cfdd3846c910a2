// Rigid tapping and turret commands on the sample mill with the servo
// spindle, run against the simulated card: the synchronised moves the cycle
// makes, the card's feed axis following the spindle, and the refusals.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/kernel/exec/lookahead.h"

namespace nextmove::testing {
namespace {

// The servo spindle on card axis 3 (`spindle_keys` go into its section).
std::string servo_machine(const std::string& spindle_keys) {
    return "[Spindle]\nTechnology=1\nHomeOffsetFeed=300\n" + spindle_keys + "[NMConfig]\nSPU=8000 8000 8000 4000\n";
}

struct SyncMove {
    double z = 0, angle = 0;
};

// What the tapping cycle asks of the card, seen at the handlers.
struct Recorded {
    std::vector<double> pitches;
    std::vector<SyncMove> moves;
    // The deepest Z the card reached while the synchronised moves ran (a
    // completion is counted, not named, so a node's stop can come a move
    // early: the card is watched throughout instead).
    double deepestCardZ = 0;
    std::function<double()> cardZ;
};
Recorded g_recorded;
CommandHandler g_syncMove = nullptr, g_syncMode = nullptr;

int32_t record_sync_move(void* first, void* second, int32_t message) {
    const int32_t result = g_syncMove(first, second, message);
    if (message == HM_POLL) g_recorded.deepestCardZ = std::min(g_recorded.deepestCardZ, g_recorded.cardZ());
    if (message == HM_STOP) {
        const SpindleAxisMoveData& m = static_cast<QueueNode*>(second)->block->spindleAxisMove;
        g_recorded.moves.push_back({m.axisPosition, m.angle});
        g_recorded.deepestCardZ = std::min(g_recorded.deepestCardZ, g_recorded.cardZ());
    }
    return result;
}

int32_t record_sync_mode(void* first, void* second, int32_t message) {
    if (message == HM_SEND) {
        const SpindleAxisModeData& m = static_cast<QueueNode*>(second)->block->spindleAxisMode;
        if (m.value) g_recorded.pitches.push_back(m.parameter);
    }
    return g_syncMode(first, second, message);
}

class RigidTap : public NmRun {
protected:
    void StartServo(const std::string& spindle_keys = "") {
        Start(servo_machine(spindle_keys));
        g_recorded = Recorded{};
        g_recorded.cardZ = [this] { return CardAxis(2); };
        g_syncMove = ctx_->handlers[CMD_SPINDLE_AXIS_MOVE];
        g_syncMode = ctx_->handlers[CMD_SPINDLE_AXIS_MODE];
        ASSERT_NE(g_syncMode, nullptr) << "the servo spindle brings the spindle sync handler";
        ctl_set_handler(ctx_, CMD_SPINDLE_AXIS_MOVE, record_sync_move);
        ctl_set_handler(ctx_, CMD_SPINDLE_AXIS_MODE, record_sync_mode);
    }

    double CardAxis(int axis) {
        std::istringstream dump(Card("dump"));
        const std::string key = "axis " + std::to_string(axis) + " position ";
        for (std::string line; std::getline(dump, line);)
            if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
        return NAN;
    }
};

TEST_F(RigidTap, PitchAndPecksFollowFeedSpeedAndQ) {
    struct Case {
        const char* name;
        const char* cycle;
        double pitch;
        std::vector<double> zs;  // the synchronised moves' Z targets, in order
    };
    const Case cases[] = {
        {"feed per minute: F / S", "G94 G84 R-0.1 Z-0.5 F100", 0.2, {-0.5, -0.1}},
        {"Q beyond the depth: one peck, one retract", "G94 G84 R-0.1 Z-0.5 Q5 F100", 0.2, {-0.5, -0.1}},
        {"feed per revolution: F", "G95 G84 R-0.1 Z-0.5 F0.05", 0.05, {-0.5, -0.1}},
        {"one-turn pecks", "G94 G84 R-0.1 Z-0.5 Q1 F100", 0.2, {-0.3, -0.3, -0.5, -0.1}},
    };
    StartServo();
    for (const Case& c : cases) {
        g_recorded.moves.clear();
        g_recorded.pitches.clear();
        g_recorded.deepestCardZ = 0;
        const RunOutcome out = Run(std::string("G90 G20\nG0 X1 Y-1 Z0\nM3 S500\n") + c.cycle + "\nG80\nM5\nM2\n");
        ASSERT_EQ(out.stopCode, STOP_NORMAL) << c.name << ": " << out.text;
        ASSERT_EQ(g_recorded.pitches.size(), 1u) << c.name;
        EXPECT_NEAR(g_recorded.pitches[0], c.pitch, 1e-9) << c.name;
        ASSERT_EQ(g_recorded.moves.size(), c.zs.size()) << c.name;
        for (size_t i = 0; i < c.zs.size(); ++i) {
            const SyncMove& m = g_recorded.moves[i];
            EXPECT_NEAR(m.z, c.zs[i], 1e-9) << c.name << " move " << i;
            EXPECT_NEAR(m.angle, (-0.1 - c.zs[i]) / c.pitch * 360.0, 1e-6) << c.name << " move " << i;
        }
        // The card's Z followed the spindle's turns down to the bottom (no Z
        // move was sent) and no deeper.
        EXPECT_GE(g_recorded.deepestCardZ, -0.5 - 1e-3) << c.name;
        EXPECT_LE(g_recorded.deepestCardZ, -0.5 + 0.02) << c.name;
        EXPECT_NEAR(Position(2), 0.0, 1e-3) << c.name << ": back at the initial level";
    }
}

const char* const kHole = "G90 G20\nG0 X1 Y-1 Z0\nM3 S500\n";

TEST_F(RigidTap, PlainSpindleCannotTap) {
    Start();
    const RunOutcome out = Run(std::string(kHole) + "G84 R-0.1 Z-0.5 F100\nG80\nM5\nM2\n");
    EXPECT_EQ(out.text, "Error: Tapping Cycle Not Supported");
    EXPECT_NEAR(Position(2), 0.0, 1e-3) << "no tapping move";
}

TEST_F(RigidTap, BottomAboveTheTopIsRefused) {
    StartServo();
    const RunOutcome out = Run(std::string(kHole) + "G84 R-0.5 Z-0.1 F100\nG80\nM5\nM2\n");
    EXPECT_EQ(out.text, "Error: Bottom of the hole not below the top of the hole.");
    EXPECT_TRUE(g_recorded.moves.empty());
}

}  // namespace
}  // namespace nextmove::testing
