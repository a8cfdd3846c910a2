#pragma once
// The simulated mill with a four-station changer ("4Station") over the real
// engine: a taught ATC.CFG, tools 1-4 in stations 1-4, and a readable trace
// of the commands a tool change started.

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/tests/exec_test_support.h"
#include "control/tooling/atc4_station.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/tool_changers.h"

namespace atc_test {

// The steps a changer's trace lists, and a list made of several.
using Steps = std::vector<std::string>;

inline Steps join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The handler a test's stepper link turns the platter with (named "turn" in
// traces like the simulation's).
inline CommandHandler platter_turn_on_card = nullptr;

inline const char* kTaughtAtcCfg =
    "Settings for Automatic Tool Changer\n{\n"
    "X[1]:\t\t\t8\nX[2]:\t\t\t8\nX[3]:\t\t\t8\nX[4]:\t\t\t8\n"
    "Y[1]:\t\t\t-1\nY[2]:\t\t\t-2\nY[3]:\t\t\t-3\nY[4]:\t\t\t-4\n"
    "Z[1]:\t\t\t-3\nZ[2]:\t\t\t-3\nZ[3]:\t\t\t-3\nZ[4]:\t\t\t-3\n"
    "DX:\t\t\t\t1.5\nDZ:\t\t\t\t1\nZ Ref:\t\t\t0\n"
    "Delay Raise:\t20\nDelay Release:\t10\nDelay Clamp:\t0\nDelay Shutoff:\t0\nDelay Pressure:\t0x64\n"
    "Pause LowPress:\t0\nWarn Z NotHome:\t0\nDebug M6:\t0\n}";

class ChangerFixture : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        manualClock.set_auto_advance(true);  // the changer's sleeps pass at once
        reset_atc_operator();
        install_tool_changers();
        kernel_services().tools.station = [](int tool) { return tool >= 1 && tool <= 4 ? tool : 0; };
        folder.write("ATC.CFG", kTaughtAtcCfg);
    }
    void TearDown() override {
        reset_atc_operator();
        EngineFixture::TearDown();
    }

    void StartChanger(const std::string& extra = "") {
        StartMill("Capabilities=67\nEnableATC=1\nATCType=4Station\n" + extra);
        rack = dynamic_cast<CAtc4Station*>(ctx->toolChanger);
        ASSERT_NE(rack, nullptr) << ctx->capabilities << " " << app_settings().GetSettingString("ATCType", "?") << " "
                                 << typeid(*ctx->toolChanger).name();
        ASSERT_TRUE(rack->active);
        ctl_set_run_flags(ctx, RUN_HOMED, 1);
    }
    // Tools 1-4 in their stations, `inSpindle` (0 none) taken out of its own.
    void Load(int inSpindle) {
        for (int i = 0; i < 4; ++i) rack->SetStationTool(i, i + 1);
        rack->SetCurrentStation(inSpindle ? inSpindle - 1 : ATC_STATION_NONE);
        ctx->currentTool = inSpindle;
    }
    // A run as the program runs it: the run start copies the station table.
    uint8_t Change(const std::vector<std::string>& program) {
        ctl_clear_tool_change_gate(ctx);  // as the end of the last run did
        rack->OnBeginRun(ctx);
        return RunLines(program);
    }
    std::vector<std::string> Trace() const;

    CAtc4Station* rack = nullptr;
};

}  // namespace atc_test
