// The networked platter on the simulated mill, its device reached through a
// link that turns a platter of its own: each turn output moves the platter
// holder by holder and the changer's tracker sees each holder arrive, as the
// device's input pass shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/kernel/core/controller_ops.h"
#include "control/tooling/atc_networked_kinds.h"
#include "control/tooling/atc_platter_sc.h"
#include "control/tooling/tests/atc_kind_fixture.h"

namespace {

using atc_test::KindFixture;
using atc_test::Steps;
using P = CAtcPlatterSC;

std::vector<std::string>* g_journal = nullptr;

int recorded_abort(ControlContext*) {
    if (g_journal) g_journal->push_back("back-end abort");
    return 1;
}

class PlatterLink : public NetworkedChangerLink {
public:
    bool SetOutput(int output, bool on) override {
        outputs.Set(output, on);
        journal.push_back(std::to_string(output) + (on ? " on" : " off"));
        if (output == P::OUT_IN && on) in = true;
        if (output == P::OUT_OUT && on) in = false;
        if ((output == P::OUT_FORWARD || output == P::OUT_REVERSE) && on && turnsItself) Turn();
        return true;
    }
    bool IsOutputOn(int output) const override { return outputs.Test(output); }
    bool IsInputOn(int input) const override {
        switch (input) {
        case P::IN_HOME: return inPosition && holder == 0;
        case P::IN_IN_POSITION: return inPosition;
        case P::IN_IS_IN: return in;
        case P::IN_IS_OUT: return !in;
        case P::IN_DRAWBAR_OPEN: return outputs.Test(100);
        case P::IN_DRAWBAR_CLOSED: return !outputs.Test(100);
        default: return false;
        }
    }
    InputHook ReplaceInputHook(InputHook hook) override {
        std::swap(hook, tracker);
        return hook;
    }

    // One holder on in the direction driven, the in-position switch off
    // and on again, each seen by an input pass.
    void StepHolder() {
        const int way = outputs.Test(P::OUT_FORWARD) ? 1 : outputs.Test(P::OUT_REVERSE) ? -1 : 0;
        holder = (holder + way + 12) % 12;
        inPosition = false;
        Pass();
        inPosition = true;
        Pass();
    }
    void Pass() {
        if (tracker) tracker();
    }

    BitSet512 outputs;
    Steps journal;
    InputHook tracker;
    int holder = 0;
    bool inPosition = true, in = true;
    bool turnsItself = false;

private:
    void Turn() {
        if (turning) return;
        turning = true;
        for (int i = 0; i < 40 && (outputs.Test(P::OUT_FORWARD) || outputs.Test(P::OUT_REVERSE)); ++i) StepHolder();
        turning = false;
    }
    bool turning = false;
};

constexpr const char* kFile = "[Settings]\nZ=-2\nDZ=1.5\n";

class NetworkedPlatter : public KindFixture {
protected:
    void SetUp() override {
        KindFixture::SetUp();
        g_journal = &link.journal;
    }
    void TearDown() override {
        g_journal = nullptr;
        delete ctx->toolChanger;  // before the link it hooked goes
        ctx->toolChanger = nullptr;
        set_networked_changer_link(nullptr);
        KindFixture::TearDown();
    }
    // The mill as the networked back-end starts it: its device connected,
    // then the changer made and attached.
    void Start(const std::string& file = kFile) {
        folder.write("ATC.CFG", file);
        StartMill("Capabilities=67\nEnableATC=1\nATCType=TableMount-PV\n");
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
        ctx->kind = KIND_NETWORKED;
        set_networked_changer_link(&link);
        ctl_writable_ops(ctx)->ops_abort = recorded_abort;
        delete ctx->toolChanger;
        platter = new CAtcPlatterSC();
        ctx->toolChanger = changer = platter;
        presenter.texts.clear();  // the first changer's
        attached = platter->Attach(ctx);
        link.journal.clear();
    }
    // The platter homed at holder `at`.
    void Home(int at) {
        link.holder = 0;
        link.inPosition = false;
        link.Pass();
        link.inPosition = true;
        link.Pass();
        link.turnsItself = false;
        link.outputs.Set(P::OUT_FORWARD, true);
        for (int i = 0; i < at; ++i) link.StepHolder();
        link.outputs.Set(P::OUT_FORWARD, false);
        link.journal.clear();
    }

    PlatterLink link;
    CAtcPlatterSC* platter = nullptr;
    int attached = 0;
};

TEST_F(NetworkedPlatter, ReadsItsSettings) {
    Start("[Settings]\nNumHolders=40\nZ=-2\nDZ=1.5\n");
    ASSERT_TRUE(attached);
    EXPECT_EQ(platter->stationCount, 2) << "40 holders is out of range";
    EXPECT_DOUBLE_EQ(platter->holderFeedrate, 20.0);
    EXPECT_EQ(platter->sequenceGenerator, atc_platter_sc_sequence);
}

TEST_F(NetworkedPlatter, AFileWithoutADepthLeavesTheChangerInactive) {
    Start("[Settings]\nZ=-2\nDZ=0\n");
    EXPECT_FALSE(attached);
    EXPECT_FALSE(platter->active);
    EXPECT_EQ(presenter.texts, (Steps{"Unable to open ATC Setup file!", "ATC Not Enabled"}));
}

struct Turn {
    const char* name;
    int from, to;
    int output;  // switched on
};

class PlatterTurns : public NetworkedPlatter, public ::testing::WithParamInterface<Turn> {};

TEST_P(PlatterTurns, TheShorterWayRoundIsTaken) {
    Start();
    Home(GetParam().from);
    ASSERT_TRUE(platter->PositionKnown());
    ASSERT_EQ(platter->CurrentHolder(), GetParam().from);
    platter->RotateTo(GetParam().to);
    const int other = GetParam().output == P::OUT_FORWARD ? P::OUT_REVERSE : P::OUT_FORWARD;
    EXPECT_EQ(link.journal, (Steps{std::to_string(other) + " off", std::to_string(GetParam().output) + " on"}));
    // The tracker follows the holders passing and stops the platter at the target.
    while (link.outputs.Test(P::OUT_FORWARD) || link.outputs.Test(P::OUT_REVERSE)) link.StepHolder();
    EXPECT_EQ(platter->CurrentHolder(), GetParam().to);
    EXPECT_EQ(link.holder, GetParam().to);
    EXPECT_TRUE(platter->AtTarget());
}

INSTANTIATE_TEST_SUITE_P(Holders, PlatterTurns,
                         ::testing::Values(Turn{"ElevenToOneForward", 11, 1, P::OUT_FORWARD},
                                           Turn{"OneToElevenInReverse", 1, 11, P::OUT_REVERSE},
                                           Turn{"HalfWayRoundForward", 0, 6, P::OUT_FORWARD},
                                           Turn{"PastHalfWayInReverse", 0, 7, P::OUT_REVERSE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkedPlatter, TheHomeInputMakesThePositionKnownAtHolderZero) {
    Start();
    link.holder = 5;
    platter->RotateTo(3);
    EXPECT_FALSE(platter->PositionKnown());
    EXPECT_EQ(platter->TargetHolder(), -3) << "negated while the position is not determined";
    // Holders 6..11 pass unknown; at holder 0 the home input sets the count.
    for (int i = 0; i < 7; ++i) link.StepHolder();
    EXPECT_TRUE(platter->PositionKnown());
    EXPECT_EQ(platter->CurrentHolder(), 0);
    EXPECT_EQ(platter->TargetHolder(), 3);
    while (link.outputs.Test(P::OUT_FORWARD) || link.outputs.Test(P::OUT_REVERSE)) link.StepHolder();
    EXPECT_EQ(link.holder, 3);
    EXPECT_EQ(platter->CurrentHolder(), 3);

    // A holder arriving with neither turn output on loses the count.
    link.StepHolder();
    EXPECT_FALSE(platter->PositionKnown());
}

TEST_F(NetworkedPlatter, AnAbortSwitchesThePlatterOffBeforeTheBackEndsAbort) {
    Start();
    ctx->ops->ops_abort(ctx);
    EXPECT_EQ(link.journal, (Steps{"97 off", "96 off", "98 off", "99 off", "back-end abort"}));

    // The changer gone, the back-end's abort and the device's input pass are its own again.
    delete ctx->toolChanger;
    ctx->toolChanger = nullptr;
    EXPECT_EQ(ctx->ops->ops_abort, recorded_abort);
    EXPECT_FALSE(link.tracker);
}

struct NotReady {
    const char* name;
    bool drawbarOpen, in, inPosition;
    const char* text;  // "" ready
};

class PlatterNotReady : public NetworkedPlatter, public ::testing::WithParamInterface<NotReady> {};

TEST_P(PlatterNotReady, TheRunIsRefusedWithEveryPartThatIsWrong) {
    Start();
    ctx->outputs.Set(100, GetParam().drawbarOpen);
    link.in = GetParam().in;
    link.inPosition = GetParam().inPosition;
    platter->configVerified = 1;
    presenter.texts.clear();
    const bool refused = *GetParam().text != '\0';
    EXPECT_EQ(platter->CheckReadyToRun(), refused ? 0 : 1);
    EXPECT_EQ(presenter.texts, refused ? Steps{GetParam().text} : Steps{});
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PlatterNotReady,
    ::testing::Values(
        NotReady{"Ready", false, true, true, ""},
        NotReady{"DrawbarOpen", true, true, true, "The Draw Bar must be Closed"},
        NotReady{"PlatterOut", false, false, true, "The Platter must be In"},
        NotReady{"BetweenHolders", false, true, false, "The Platter must be at a valid tool position"},
        NotReady{"All", true, false, false,
                 "The Draw Bar must be Closed and the Platter must be In and the Platter must be at a valid tool "
                 "position"}),
    [](const auto& info) { return std::string(info.param.name); });

// An M6 as the engine runs it: the platter turns to the old tool's holder
// (found by homing first, the position not being known), swings out, takes
// the tool, turns to the new tool's holder, gives it to the spindle and
// swings in.
TEST_F(NetworkedPlatter, AnM6LeavesTheOldToolAndTakesTheNewOne) {
    Start();
    link.turnsItself = true;
    LoadTools(1);
    platter->configVerified = 1;
    ASSERT_EQ(RunChange({"M6 T2", "M30"}), STOP_NORMAL);
    EXPECT_EQ(platter->GetCurrentStation(), 1);
    EXPECT_EQ(ctx->currentTool.load(), 2);
    EXPECT_EQ(link.holder, 1);
    EXPECT_TRUE(link.in);
    EXPECT_FALSE(link.outputs.Test(100)) << "the drawbar clamps the new tool";
    Steps switched;
    for (const std::string& s : link.journal)
        if (s.find(" on") != std::string::npos) switched.push_back(s);
    EXPECT_EQ(switched, (Steps{"96 on", "99 on", "100 on", "96 on", "98 on"}));
}

TEST(NetworkedKinds, TheDrawbarAndTableKindsSwitchTheDrawbarThroughTheLink) {
    PlatterLink link;
    ControlContext ctx;
    ctx.kind = KIND_NETWORKED;
    set_networked_changer_link(&link);
    sc_switch_drawbar(&ctx, 1);
    EXPECT_TRUE(link.outputs.Test(100));
    EXPECT_TRUE(ctx.outputs.Test(100));
    ctx.kind = KIND_SIMULATION;
    sc_switch_drawbar(&ctx, 0);
    EXPECT_TRUE(link.outputs.Test(100)) << "the simulation leaves the device alone";
    EXPECT_FALSE(ctx.outputs.Test(100));
    set_networked_changer_link(nullptr);
}

}  // namespace

namespace {

struct MadeKind {
    const char* type;
    bool simulated;  // the simulation makes it
};

class NetworkedKindsOnTheSimulation : public KindFixture, public ::testing::WithParamInterface<MadeKind> {};

// The table and drawbar kinds run on the simulation too; the platter needs
// the controller's sensors and is left to the networked back-end.
TEST_P(NetworkedKindsOnTheSimulation, OnlyThePlatterIsNotMade) {
    StartKind(GetParam().type, "[Settings]\nZ=-2\nDZ=1.5\nZ Ref=-1\n");
    const bool made = dynamic_cast<CAtcTableSC*>(changer) || dynamic_cast<CAtcDrawbarSC*>(changer) ||
                      dynamic_cast<CAtcPlatterSC*>(changer);
    EXPECT_EQ(made, GetParam().simulated);
    if (made) {
        EXPECT_TRUE(changer->active);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, NetworkedKindsOnTheSimulation,
                         ::testing::Values(MadeKind{"TableMount-SC", true}, MadeKind{"PowerDrawbarSC", true},
                                           MadeKind{"12Tool-SC", false}),
                         [](const auto& info) {
                             std::string name = info.param.type;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
