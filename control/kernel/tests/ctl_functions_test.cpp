/*
 * Tests the ctl_* calls at two levels. The lower one gives a bare context an empty table of
 * back-end slots, so each call has to use its default or fail with 0, and single slots are filled
 * where a test needs them. The upper one runs ctl_init on the simulation over real configuration
 * files and checks what a start sets, refuses, frees and restores. Dialogs, tools, program lines
 * and command-line switches are replaced through kernel_services(), which the base fixture resets
 * around each test, and time stands still unless a test advances it.
 */
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/machine/machine_config.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/core/stop_codes.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

using control_test::ControllerFixture;
using control_test::SettingsFixture;

// A context whose back-end fills no slot at all, except the ones a case
// installs itself.
class NullSlotTest : public SettingsFixture {
protected:
    // The base set-up comes first because it points the settings at the temporary folder that
    // WriteLayers fills. The context keeps a pointer to ops, not a copy, so a slot that a test
    // fills later takes effect at once. Four axis records are made for three axes, matching the
    // four-value arrays the calls take.
    void SetUp() override {
        SettingsFixture::SetUp();
        WriteLayers("");
        ctx = control.Context();
        ctx->axisCount = 3;
        ctx->axes.reset(new AxisState[4]);
        ctx->ops = &ops;
        ctl_set_context(ctx);
    }
    // ctl_shutdown never runs for this bare context, so a changer left in it is deleted here. The
    // pointer is cleared so that nothing later meets a deleted object.
    void TearDown() override {
        delete ctx->toolChanger;
        ctx->toolChanger = nullptr;
        SettingsFixture::TearDown();
    }

    CControl control;
    ControlContext* ctx = nullptr;
    // Value-initialised, so every slot starts out null.
    ControllerOps ops{};
};

// One row of the defaults test: a label that is printed on failure and a check that returns true
// when the default holds.
struct NullSlotCase {
    const char* slot;
    std::function<bool(NullSlotTest&, ControlContext*)> holds;
};

// All rows run in order on one context, so each sees the state the earlier ones left behind. A new
// row should set whatever it reads and undo what could disturb the rows after it.
TEST_F(NullSlotTest, EveryOptionalSlotHasItsDocumentedDefault) {
    std::vector<std::string> ranLines;
    int meterCalls = 0, dialogCalls = 0;
    kernel_services().runLines = [&](ControlContext*, const std::vector<std::string>& lines) {
        ranLines = lines;
        return 1;
    };
    // Returning the running count makes the first call answer 1, so a row can check the result and
    // the single call together.
    kernel_services().spindleMeterPersist = [&](bool, int) { return ++meterCalls; };
    kernel_services().spindleDialog = [&](ControlContext*) { return ++dialogCalls; };
    ctx->validOutputs.Set(5, true);
    const NullSlotCase cases[] = {
        {"37 spindle speed is stored",
         [](auto&, ControlContext* c) {
             // The requested 1500 is capped at the maximum of 1000 and the call still reports
             // success.
             c->ioCapabilities = 1;
             c->maxSpindleSpeed = 1000;
             return ctl_set_spindle_speed(c, 1500) == 1 && c->spindleSpeed == 1000;
         }},
        {"37 speed unchanged without a variable spindle",
         [](auto&, ControlContext* c) {
             // Without the capability bit the request also answers 1, but the stored speed stays
             // at 7. The result alone does not tell whether the speed was taken.
             c->ioCapabilities = 0;
             c->spindleSpeed = 7;
             return ctl_set_spindle_speed(c, 500) == 1 && c->spindleSpeed == 7;
         }},
        {"40 save config does nothing", [](auto&, ControlContext* c) { return save_machine_config(c) == 1; }},
        {"47 overrides give 1", [](auto&, ControlContext* c) { return ctl_set_overrides_enabled(c, 1) == 1; }},
        {"53 spindle follows RUN_SPINDLE_DISABLED",
         [](auto&, ControlContext* c) {
             // Reads the state before and during the flag, then clears the flag so that the
             // following rows find the spindle enabled.
             const bool on = ctl_spindle_enabled(c) == 1;
             ctl_set_run_flags(c, RUN_SPINDLE_DISABLED, 1);
             const bool off = ctl_spindle_enabled(c) == 0;
             ctl_set_run_flags(c, RUN_SPINDLE_DISABLED, 0);
             return on && off;
         }},
        {"54 start position gives 0",
         [](auto&, ControlContext* c) {
             // The line number must come back as 4: an absent hook answers 0 and leaves the
             // caller's variable alone.
             int32_t line = 4;
             return ctl_start_position_hook(c, &line) == 0 && line == 4;
         }},
        {"56 backlash only stored",
         [](auto&, ControlContext* c) {
             const double d[4] = {1, 2, 3, 4};
             ctl_set_backlash(c, d, 5);
             return c->backlash[2] == 3 && c->backlashFeed == 5;
         }},
        {"57 run flags change allowed",
         [](auto&, ControlContext* c) { return ctl_set_run_flags(c, RUN_SINGLE_STEP, 1) & RUN_SINGLE_STEP; }},
        {"58 replaced flags allowed",
         [](auto&, ControlContext* c) {
             // The row before set RUN_SINGLE_STEP, so the exact comparison also proves that a
             // replace drops old flags instead of adding to them.
             return ctl_replace_run_flags(c, RUN_MDI) == RUN_MDI && c->runFlags == RUN_MDI;
         }},
        {"59/60 overrides only stored",
         [](auto&, ControlContext* c) {
             // These two overrides are given as factors and stored unchanged, unlike the jog
             // override further down, which is given in percent.
             ctl_set_feed_override(c, 0.5);
             ctl_set_spindle_override(c, 1.5);
             return c->feedOverride == 0.5 && c->spindleOverride == 1.5;
         }},
        {"61 persist uses the running-time meter",
         [&](auto&, ControlContext* c) { return ctl_persist(c, 0) == 1 && meterCalls == 1; }},
        {"64 no controller information", [](auto&, ControlContext* c) { return ctl_show_controller_info(c, 0) == 0; }},
        {"65 option flags change allowed",
         [](auto&, ControlContext* c) { return ctl_set_option_flags(c, 0x10, 1) == 1 && (c->optionFlags & 0x10); }},
        {"67 plain tool changer",
         [](auto&, ControlContext* c) {
             // The typeid comparison looks at the exact class, so a changer derived from CATC
             // would fail the row. The caller owns the new changer and deletes it.
             c->capabilities = CAP_ATC;
             CATC* changer = ctl_create_atc(c);
             const bool plain = changer && typeid(*changer) == typeid(CATC);
             delete changer;
             return plain;
         }},
        {"68 spindle mode refused",
         [](auto&, ControlContext* c) { return ctl_set_spindle_mode(c, 2) == 0 && ctl_set_spindle_mode(c, 0) == 1; }},
        {"69 homing runs M666.0",
         [&](auto&, ControlContext* c) {
             // Homing goes out as a program line through the runLines service, and the line
             // carries its own line end.
             c->spindleFlags = SPINDLE_NEEDS_HOMING;
             ctl_home_spindle(c);
             return ranLines == std::vector<std::string>{"M666.0\r\n"};
         }},
        {"70/71 angle and orientation give 0",
         [](auto&, ControlContext* c) {
             double angle = 0;
             return ctl_read_spindle_angle(c, &angle) == 0 && ctl_orient_spindle(c, 90, 10) == 0;
         }},
        {"72 the kernel's answer stands",
         [](auto&, ControlContext* c) { return ctl_function_allowed(c, 5) && !ctl_function_allowed(c, 6); }},
        {"73 the standard spindle dialog",
         [&](auto&, ControlContext* c) { return ctl_spindle_dialog(c) == 1 && dialogCalls == 1; }},
        {"74 jog override only stored",
         [](auto&, ControlContext* c) {
             // The percentage is turned into a factor: 50 is stored as 0.5.
             ctl_set_jog_override(c, 50);
             return c->jogOverride == 0.5;
         }},
        {"required slots fail instead of crashing",
         [](auto&, ControlContext* c) { return ctl_update_positions(c) == 0 && ctl_jog(c, 1, 0) == 0; }},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the results of the rest.
    for (const auto& c : cases) EXPECT_TRUE(c.holds(*this, ctx)) << c.slot;
}

// Outputs 3 and 7 are wanted and 9 is on, so three calls are expected in rising order: 3 on, 7 on,
// 9 off. Outputs that already have the wanted state cause no call.
TEST_F(NullSlotTest, OutputsWithoutTheirSlotAreSwitchedOneByOneAfterEnablingDrives) {
    static std::vector<std::pair<int, int>> switched;
    static int enabled;
    // The slot functions are lambdas without captures and can reach only static data. That data
    // outlives a run of the test, so it is reset in case the test is repeated in one process.
    switched.clear();
    enabled = 0;
    ops.ops_enable_drives = [](ControlContext*) { return ++enabled; };
    ops.ops_set_output = [](ControlContext* c, int n, int on) {
        switched.emplace_back(n, on);
        // Records the new state in the context, so that the outputs there match what was switched.
        c->outputs.Set(n, on);
        return 1;
    };
    for (int n : {3, 7, 9}) ctx->validOutputs.Set(n, true);
    ctx->outputs.Set(9, true);
    BitSet512 wanted;
    wanted.Set(3, true);
    wanted.Set(7, true);
    EXPECT_EQ(ctl_set_outputs(ctx, wanted), 1);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(switched, (std::vector<std::pair<int, int>>{{3, 1}, {7, 1}, {9, 0}}));
}

TEST_F(NullSlotTest, TheBackEndMayVetoRunFlagChanges) {
    // Refuses only a change of RUN_MDI, so the same slot shows both a vetoed and a permitted
    // change.
    ops.ops_on_run_flags = [](ControlContext*, uint32_t mask, int) { return mask == RUN_MDI ? 0 : 1; };
    ops.ops_on_run_flags_replaced = [](ControlContext*, uint32_t) { return 0; };
    ctx->runFlags = RUN_HOMED;
    // A vetoed change answers 0, not the current flags; a permitted one answers the complete new
    // set, including RUN_HOMED from before.
    EXPECT_EQ(ctl_set_run_flags(ctx, RUN_MDI, 1), 0u);
    EXPECT_EQ(ctl_set_run_flags(ctx, RUN_PAUSED, 1), RUN_HOMED | RUN_PAUSED);
    EXPECT_EQ(ctl_replace_run_flags(ctx, 0), 0u);
    // The replacement value was 0 as well, so the result above cannot tell a veto from success.
    // The untouched flags settle it.
    EXPECT_EQ(ctx->runFlags, RUN_HOMED | RUN_PAUSED);
}

TEST_F(NullSlotTest, SettingThePositionMovesTheDifferenceIntoTheSetOffset) {
    // The slot has to exist, because a position refresh without it answers 0. This one leaves the
    // positions set by hand below as they are.
    ops.ops_update_positions = [](ControlContext*) { return 1; };
    ctx->axes[0].position = 5;
    ctx->axes[1].position = -2;
    ctx->positionShift = {1, 0.5, 0, 0};
    ctx->g92Offset = {0.25, 0, 0, 0};
    // The shown position is the axis position minus the shift: 5 - 1 = 4 and -2 - 0.5 = -2.5.
    // Asking for exactly these values must change neither offset.
    const double same[4] = {4, -2.5, 0, 0};
    ASSERT_EQ(ctl_set_position(ctx, same), 1);
    EXPECT_DOUBLE_EQ(ctx->positionShift[0], 1);
    EXPECT_DOUBLE_EQ(ctx->g92Offset[0], 0.25);
    EXPECT_DOUBLE_EQ(ctx->g92Offset[1], 0);
    // With axis 0 still at 5, showing 0 needs a shift of 5, which is 4 more than before. The same
    // 4 goes into g92Offset, 0.25 + 4 = 4.25, so the difference between the two stays 0.75. For
    // axis 1 the difference stays 0.5.
    const double wanted[4] = {0, 10, 0, 0};
    ASSERT_EQ(ctl_set_position(ctx, wanted), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(ctx->axes[i].position - ctx->positionShift[i], wanted[i]) << i;
        EXPECT_DOUBLE_EQ(ctx->positionShift[i] - ctx->g92Offset[i], same[i] == 4 ? 0.75 : 0.5) << i;
    }
}

// Each bit stands for one axis. A bit in negLimitMask says that the tripped limit is the negative
// one, and a bit in the directions means motion toward negative. An axis is dropped from the mask
// only when it would move further into its tripped limit.
TEST_F(NullSlotTest, TrippedLimitsBlockMotionTowardThem) {
    struct Case {
        uint8_t limit, negative, mask, directions, allowed;
    };
    const Case cases[] = {
        {0x1, 0x1, 0x1, 0x0, 0x1},  // negative limit: positive motion allowed
        {0x1, 0x1, 0x1, 0x1, 0x0},  // negative limit: negative motion refused
        {0x2, 0x0, 0x3, 0x0, 0x1},  // positive limit on Y: positive Y refused, X free
        {0x2, 0x0, 0x3, 0x2, 0x3}, {0x0, 0x0, 0x7, 0x5, 0x7},
    };
    for (const auto& c : cases) {
        ctx->limitMask = c.limit;
        ctx->negLimitMask = c.negative;
        EXPECT_EQ(ctl_filter_limited_axes(ctx, c.mask, c.directions), c.allowed);
    }
    // The last row left no limit tripped, so the interlock alone is what refuses all three axes
    // here.
    ctx->interlocks = 1;
    EXPECT_EQ(ctl_filter_limited_axes(ctx, 0x7, 0), 0);
}

// A result of 1 means the run goes on, and then the stop code is cleared. The limit override lets
// a limit stop pass but not an emergency stop. With subprograms switched off, a missing subprogram
// is reported as STOP_SUB_DISABLED instead.
TEST_F(NullSlotTest, StopsThatMayBeSurvived) {
    struct Case {
        uint8_t code;
        uint32_t limitOverride, runFlags;
        int goesOn;
        uint8_t after;
    };
    const Case cases[] = {
        {STOP_POS_LIMIT, 1, 0, 1, STOP_NONE},
        {STOP_NEG_LIMIT, 0, 0, 0, STOP_NEG_LIMIT},
        {STOP_SUB_NOT_FOUND, 0, 0, 0, STOP_SUB_DISABLED},
        {STOP_SUB_PARSE_ERROR, 0, RUN_SUBPROGRAMS, 0, STOP_SUB_PARSE_ERROR},
        {STOP_ESTOP, 1, 0, 0, STOP_ESTOP},
    };
    for (const auto& c : cases) {
        // Everything the call reads is set again for each row, since the call may rewrite the stop
        // code.
        ctx->stopCode = c.code;
        ctx->limitOverride = c.limitOverride;
        ctx->runFlags = c.runFlags;
        EXPECT_EQ(ctl_handle_stop(ctx), c.goesOn) << int(c.code);
        EXPECT_EQ(ctx->stopCode, c.after) << int(c.code);
    }
}

TEST_F(NullSlotTest, HomingRequiredTellsTheOperator) {
    std::string shown;
    bool modal = false;
    kernel_services().messageBox = [&](const std::string& text, bool systemModal) {
        shown = text;
        modal = systemModal;
    };
    EXPECT_EQ(ctl_require_homed(ctx), 0);
    EXPECT_EQ(shown, "The Machine must be homed first.");
    EXPECT_TRUE(modal);
    // Once homed, the call answers 1 and must show no box. The text is cleared next, so anything
    // found in it would come from the second call.
    ctx->runFlags = RUN_HOMED;
    shown.clear();
    EXPECT_EQ(ctl_require_homed(ctx), 1);
    EXPECT_TRUE(shown.empty());
}

// Indexes 0 to 5 give G54 to G59. From 6 on the name is U with two digits and the number is the
// index less 5, so 15 gives U10.
TEST(ControlNames, CoordinateSystemNames) {
    const std::pair<int, const char*> cases[] = {{0, "G54"}, {5, "G59"}, {6, "U01"}, {15, "U10"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(ctl_coord_system_name(index), name);
}

// Code 10 is a hole between known codes and 58 lies just past 57, so the lookup has to cope with
// gaps as well as with the end of the table. Tildes and line breaks are returned as part of the
// text.
TEST(StopTexts, CodesGiveTheirTextsAndUnknownCodesTheUnknownText) {
    const std::pair<int, const char*> cases[] = {
        {1, "Normal Program Stop"},
        {2, "Operator Requested Stop"},
        {10, "Unknown Error!"},
        {15, "M99P?? must return to MAIN program"},
        {32, ""},
        {34, "Spindle Sensor indicates it is empty,~but there should be a tool in it."},
        {36, "Warning Generated an Emergency Stop\n(Use 'Run Preferences' to treat as warning)"},
        {57, "Tool Check Failure.  Tool length changed too much."},
        {58, "Unknown Error!"},
        {255, "Unknown Error!"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(stop_code_text(code), text) << code;
}

class ReferencePointTest : public SettingsFixture {};

// The setting is split at each tilde, and every piece gets a line end of its own. Only the call
// with 1 and 0 uses the setting; the other two give fixed lines although the setting is present.
TEST_F(ReferencePointTest, LinesComeFromTheSettingOrTheDefaults) {
    WriteLayers("[Settings]\nRefPtSet=G28 Z0~G28 X0 Y0\n");
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ctl_reference_point_lines(1, 0), (Lines{"G28 Z0\r\n", "G28 X0 Y0\r\n"}));
    EXPECT_EQ(ctl_reference_point_lines(0, 0), (Lines{"G27\r\n"}));
    EXPECT_EQ(ctl_reference_point_lines(1, 1), (Lines{"G28Q1\r\n"}));
}

class ControllerStartTest : public ControllerFixture {};

TEST_F(ControllerStartTest, OnlyKnownControllerTypesStart) {
    WriteLayers(control_test::kThreeAxisMill);
    for (int type : {1, 2, 6, -1, 3, 4, 5}) {
        // A new control for each type, so that the null ops pointer is the outcome of this start
        // and not of an earlier one.
        CControl local;
        EXPECT_EQ(ctl_init(local.Context(), type), 0) << type;
        EXPECT_EQ(local.Context()->ops, nullptr) << type;
    }
}

// The program that holds the NextMove back-end may drive a mill with it; a
// lathe never starts it (here a simulation stands in for the card).
TEST_F(ControllerStartTest, TheLatheStartsNoNextMoveController) {
    WriteLayers(control_test::kThreeAxisMill);
    static int cardStarts;
    cardStarts = 0;
    // Registers the substitute card for the length of this test. The destructor puts an empty
    // entry back even when the test leaves early, because the registry outlives the test and a
    // later one must not find the card.
    struct CardBackend {
        CardBackend() {
            ctl_register_backend(CONTROLLER_NEXTMOVE, BackendEntry{[](ControlContext* c) {
                                                                       ++cardStarts;
                                                                       return sim_ctl_init(c);
                                                                   },
                                                                   sim_ctl_setup_handlers, nullptr});
        }
        ~CardBackend() { ctl_register_backend(CONTROLLER_NEXTMOVE, BackendEntry{}); }
    } card;
    struct Case {
        bool lathe;
        int type;
        int started;
    } cases[] = {
        {false, CONTROLLER_NEXTMOVE, 1},
        {true, CONTROLLER_NEXTMOVE, 0},
        {true, CONTROLLER_SIMULATION, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lathe ? "lathe " : "mill ") << c.type);
        kernel_services().latheDialect = c.lathe;
        CControl local;
        EXPECT_EQ(ctl_init(local.Context(), c.type), c.started);
        // Keeps the shutdown from writing settings; the base set-up allows writes again for the
        // next test.
        app_settings().SetWritesSuppressed(true);
        // A refused start leaves ops null, so there is nothing to shut down.
        if (local.Context()->ops) ctl_shutdown(local.Context());
    }
    // Only the mill row may reach the card. A count of 2 would mean that the lathe was turned down
    // only after the card had been started.
    EXPECT_EQ(cardStarts, 1) << "the lathe asked the card to start";
}

TEST_F(ControllerStartTest, AFailedRebuildOfTheConfigurationStopsTheStart) {
    WriteLayers(control_test::kThreeAxisMill);
    // Fails for Machine.mcf alone, which is enough to stop the start.
    kernel_services().rebuildMachineCfg = [](const char* base) { return std::string(base) != "Machine.mcf"; };
    CControl local;
    EXPECT_EQ(ctl_init(local.Context(), CONTROLLER_SIMULATION), 0);
}

TEST_F(ControllerStartTest, AStartThatFailsAfterTheHandlersFreesThem) {
    WriteLayers(control_test::kThreeAxisMill);
    // A 0 from the engine's creation makes the start fail late, when the handler and transform
    // tables already exist. ctl_init has to free both and clear their pointers.
    kernel_services().exec.create = [](ControlContext*) { return 0; };
    CControl local;
    EXPECT_EQ(ctl_init(local.Context(), CONTROLLER_SIMULATION), 0);
    EXPECT_EQ(local.Context()->handlers, nullptr);
    EXPECT_EQ(local.Context()->transforms, nullptr);
}

TEST_F(ControllerStartTest, TheSimulationStartsWithItsDefaults) {
    bool spindleDisabled = false;
    kernel_services().commandLineSwitch = [&](const char* name) {
        return spindleDisabled && std::string(name) == "DS";
    };
    // The switch has to be on before Start, because the start is what turns DS into
    // RUN_SPINDLE_DISABLED.
    spindleDisabled = true;
    Start();
    EXPECT_EQ(ctl_get_context(), ctx);
    EXPECT_EQ(ctl_get_kind(), KIND_SIMULATION);
    EXPECT_STREQ(ctx->codeTableName, "Machine.COD");
    EXPECT_EQ(ctx->lengthRegister, -1);
    EXPECT_EQ(ctx->feedOverride, 1.0);
    EXPECT_EQ(ctx->spindleOverride, 1.0);
    EXPECT_EQ(ctx->jogOverride, 1.0);
    EXPECT_EQ(ctx->sendWindow, 1);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_SPINDLE_DISABLED));
    EXPECT_TRUE(ctx->HasRunFlags(RUN_OVERRIDES_ENABLED));
    EXPECT_TRUE(ctx->HasCapability(CAP_JOG_IN_PAUSE | CAP_OUTPUTS_IN_PAUSE));
    EXPECT_NE(ctx->positionServer, nullptr);
    ASSERT_NE(ctx->toolChanger, nullptr);
    EXPECT_FALSE(ctx->toolChanger->active);
    // The handler table has been filled by the simulation; a type without an entry gives null.
    EXPECT_EQ(ctl_get_handler(ctx, 3), &sim_move_handler);
    EXPECT_EQ(ctl_get_handler(ctx, 74), nullptr);
}

}  // namespace

namespace {

using control_test::ControllerFixture;

class ControllerStateTest : public ControllerFixture {};

// Two threads change different run-flag bits at once; neither change may
// be lost.
TEST_F(ControllerStateTest, ConcurrentRunFlagChangesAreNotLost) {
    Start();
    // Drops the flags that the start itself set, so the final comparison can be exact.
    ctl_replace_run_flags(ctx, 0);
    auto toggle = [this](uint32_t bit) {
        // The last pass has i = 19999, which is odd and clears the bit, so both toggled bits must
        // end up off. A lost update would leave one of them on or RUN_HOMED off.
        for (int i = 0; i < 20000; ++i) ctl_set_run_flags(ctx, bit, i % 2 == 0);
    };
    std::thread a(toggle, RUN_PAUSED), b(toggle, RUN_MDI);
    for (int i = 0; i < 20000; ++i) ctl_set_run_flags(ctx, RUN_HOMED, 1);
    a.join();
    b.join();
    EXPECT_EQ(ctx->runFlags.load(), RUN_HOMED);
}

TEST_F(ControllerStateTest, TheToolInTheSpindleIsKeptAcrossStarts) {
    auto& tools = kernel_services().tools;
    tools.count = [] { return 10; };
    tools.defined = [](int t) { return t == 0 || t == 4; };
    tools.height = [](int t) { return t * 0.5; };
    Start();
    ctx->currentTool = 4;
    control->PersistToolState(true);
    // Changes the tool after saving it, so that the 4 found below can only come from the stored
    // setting.
    ctx->currentTool = 0;
    control->PersistToolState(false);
    EXPECT_EQ(ctx->currentTool, 4);
    // Restoring the tool also applies its height: 4 * 0.5 = 2.0.
    EXPECT_DOUBLE_EQ(ctx->positionShift[2], 2.0);       // the tool's length on Z
    app_settings().WriteSettingInt("Current Tool", 7);  // not defined in the library
    control->PersistToolState(false);
    EXPECT_EQ(ctx->currentTool, 0);
}

// A changer whose machine tells it where it stands (as a networked turret
// reads its controller) while its stations are checked.
class ReportingChanger : public CATC {
public:
    // The base check runs first and its result is passed on. The station is set afterwards, so the
    // base cannot overwrite the reported 5.
    int ValidateStations() override {
        const int result = CATC::ValidateStations();
        SetCurrentStation(5);
        return result;
    }
    // Tells the restore that the changer knows its own station, so the first station must not be
    // assumed.
    int ReportsItsStation() override { return 1; }
};

// The restore of the tool state: the mill keeps the current tool only on a
// collet that says it holds one; the lathe's turrets have no collet, and no
// current tool makes the first station current unless the turret reports
// its own.
TEST_F(ControllerStateTest, TheRestoredToolAndStationByEdition) {
    struct Case {
        const char* name;
        bool lathe, reporting;
        int savedTool;
        int tool, station;
    };
    const Case cases[] = {
        {"mill, collet unknown", false, false, 4, 0, ATC_STATION_UNKNOWN},
        {"lathe, tool in station 3", true, false, 4, 4, 3},
        {"lathe, no tool", true, false, 0, 0, 0},
        {"lathe, no tool, the turret reports station 5", true, true, 0, 0, 5},
    };
    auto& tools = kernel_services().tools;
    tools.count = [] { return 10; };
    tools.defined = [](int t) { return t >= 0 && t <= 5; };
    tools.station = [](int t) { return t; };
    kernel_services().commandLineSwitch = [](const char* name) { return std::string(name) == "SIMATC"; };
    // The SIMATC switch and this holder count give the simulation an automatic changer, which the
    // loop below insists on.
    Start(std::string(control_test::kThreeAxisMill) + "[Settings]\nSimATCNumHolders=6\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The replacement stays in the context for any row that follows, so the reporting row has
        // to be the last. The old changer is deleted by hand because the context holds a plain
        // pointer.
        if (c.reporting) {
            delete ctx->toolChanger;
            ctx->toolChanger = new ReportingChanger();
            ASSERT_EQ(ctx->toolChanger->Attach(ctx), 1);
        }
        ASSERT_TRUE(atc_is_automatic());
        kernel_services().latheToolRestore = c.lathe;
        // Station 2 is not the expected value of the lathe rows, so a restore that did nothing
        // would be noticed there.
        ctx->toolChanger->SetCurrentStation(2);
        app_settings().WriteSettingInt("Current Tool", c.savedTool);
        // Positions in this list count from 0, so tool 4 stands in station 3.
        app_settings().WriteSettingString("Tool Stations", "1 2 3 4 0 0");
        control->PersistToolState(false);
        EXPECT_EQ(ctx->currentTool, c.tool);
        EXPECT_EQ(ctx->toolChanger->GetCurrentStation(), c.station);
    }
}

// The start waits out the run-down time of a stop noted within the delay,
// at any uptime: the 32-bit tick count passes 2^31 after 24.9 days and
// wraps after 49.7.
TEST_F(ControllerStateTest, StartingTheSpindleWaitsOutItsStopDelay) {
    // Just above 2^31, where a tick count read as a signed 32-bit number turns negative.
    constexpr uint64_t kLate = 0x80001000;  // 24.9 days after boot
    constexpr uint64_t kNever = ~0ull;
    // The delay is 2000 ms and each progress call advances the clock by 500, so a full wait shows
    // 0, 25, 50 and 75. After one second only 50 and 75 are left. The start value 0xFFFFF830 is
    // 2000 below 2^32, so that wait ends exactly as the count wraps to 0.
    const struct Case {
        const char* name;
        uint64_t uptime;      // when the controller starts
        uint64_t stoppedAgo;  // when the spindle was stopped before the start
        std::vector<int> shown;
    } cases[] = {
        {"never stopped", 1000, kNever, {}},
        {"stopped just now", 1000, 0, {0, 25, 50, 75}},
        {"stopped a second ago", 1000, 1000, {50, 75}},
        {"never stopped, 24.9 days up", kLate, kNever, {}},
        {"stopped just now, 24.9 days up", kLate, 0, {0, 25, 50, 75}},
        {"stopped more than 2^31 ms ago", 1000, 0x80001000, {}},
        {"stopped as the tick count wraps", 0xFFFFFF00u, 0, {0, 25, 50, 75}},
        {"stopped 2 s before the tick count wraps", 0xFFFFF830u, 0, {0, 25, 50, 75}},
    };
    const std::string config =
        std::string(control_test::kThreeAxisMill) + "[Spindle]\nCycleDelay=2000\nMaxSpindleSpeed=5000\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own clock, which replaces the fixture's until the end of the pass. It
        // has to be in place before Start, so that the controller sees this uptime from the
        // beginning.
        platform::ManualClock clock{c.uptime, false};
        platform::ScopedClock useClock{clock};
        Start(config);
        std::vector<int> shown;
        kernel_services().progressUpdate = [&](int percent) {
            shown.push_back(percent);
            clock.advance(500);
            return shown.size() < 20;  // the operator gives up: a start that never comes ends here
        };
        if (c.stoppedAgo != kNever) {
            // Switching on and off again is what notes a stop. The clock then moves on by the age
            // that the row asks for.
            ctl_set_output(ctx, 0, 1);
            ctl_set_output(ctx, 0, 0);
            clock.advance(c.stoppedAgo);
        }
        EXPECT_TRUE(shown.empty()) << "the first start: nothing to wait for";
        shown.clear();
        EXPECT_EQ(ctl_set_output(ctx, 0, 1), 1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(ctl_output_is_on(ctx, 0));

        // The spindle is stopped and started at once, so there is a wait to cancel. A cancelled
        // start answers 0 and leaves the output off.
        kernel_services().progressUpdate = [](int) { return false; };  // the operator cancels
        ctl_set_output(ctx, 0, 0);
        EXPECT_EQ(ctl_set_output(ctx, 0, 1), 0);
        EXPECT_FALSE(ctl_output_is_on(ctx, 0));
        app_settings().SetWritesSuppressed(true);
        ctl_shutdown(ctx);
        // Cleared so that TearDown does not shut the same controller down again. Writes are then
        // allowed again for the start of the next row.
        ctx = nullptr;
        app_settings().SetWritesSuppressed(false);
    }
}

TEST_F(ControllerStateTest, SpindleInterlocksBlockTheStartQuietly) {
    Start();
    // Input 1 becomes bit 1 of the interlocks, hence the value 2, but only once ctl_read_inputs
    // has run.
    ctx->inputs.Set(1, true);
    ctl_read_inputs(ctx);
    EXPECT_EQ(ctx->interlocks.load(), 2u);
    // The blocked start still answers 1, so only the state of the output shows that the spindle
    // did not start. The coolant on output 1 is not affected.
    EXPECT_EQ(ctl_set_output(ctx, 0, 1), 1);
    EXPECT_FALSE(ctl_output_is_on(ctx, 0));
    EXPECT_TRUE(ctl_set_output(ctx, 1, 1) && ctl_output_is_on(ctx, 1));
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    ctl_set_output(ctx, 1, 0);  // refused while running unless paused
    EXPECT_TRUE(ctl_output_is_on(ctx, 1));
    ctl_set_run_flags(ctx, RUN_PAUSED, 1);
    ctl_set_output(ctx, 1, 0);
    EXPECT_FALSE(ctl_output_is_on(ctx, 1));
    // Leaves the controller idle before TearDown shuts it down.
    ctl_set_run_flags(ctx, RUN_RUNNING | RUN_PAUSED, 0);
}

}  // namespace
