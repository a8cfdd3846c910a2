// The tool-height sensor window on the simulated card: the sensor on input
// 118, the position the card's latch takes at the touch (teaching), and
// measuring all tools with sensor data through the card's G131.2.
#include <QApplication>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/backends/nextmove/ui/nm_tool_sensor.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_height_probe.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/dlg_tool_height_probe.h"
#include "control/tooling/ui/tool_probe_open.h"
#include "platform/profile/text_convert.h"

namespace nextmove::testing {
namespace {

constexpr int kSensorBit = 14;  // card bit of input 118 on the sample mill

template <class Condition>
bool wait_for(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

class Answers : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDYES;
    }
    bool Saw(const std::string& part) const {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;
};

// The sensor window opens on a homed card whose option word has the sensor.
TEST_F(NmRun, TheSensorWindowOpensWithTheCardsSensorOption) {
    Start();  // options 312: the sensor (0x100) among them
    ctl_set_run_flags(ctx_, RUN_HOMED, 0);
    EXPECT_FALSE(tool_probe_available(ctx_));
    ctl_set_run_flags(ctx_, RUN_HOMED, 1);
    EXPECT_TRUE(tool_probe_available(ctx_));
}

TEST_F(NmRun, WithoutTheSensorOptionTheWindowStaysShut) {
    Start("[Settings]\nOptions=32\nCapabilities=259\n");  // a stray capability bit claims nothing
    ctl_set_run_flags(ctx_, RUN_HOMED, 1);
    EXPECT_FALSE(tool_probe_available(ctx_));
}

TEST_F(NmRun, SensorTouchIsInput118AndTheLatchTakesThePosition) {
    Start();
    Run("G90 G20\nG0 X1.5 Y-2 Z-0.25\nM2\n");
    const std::optional<ToolSensorLink> link = card_sensor_link(ctx_);
    ASSERT_TRUE(link.has_value());
    Input(kSensorBit, false);
    ASSERT_TRUE(wait_for([&] { return !link->touched(); }));
    link->arm(true);
    EXPECT_FALSE(link->latched().has_value());  // armed, nothing touched yet
    Input(kSensorBit, true);
    ASSERT_TRUE(wait_for([&] { return link->touched(); }));
    std::optional<std::array<double, 4>> taken;
    ASSERT_TRUE(wait_for([&] { return (taken = link->latched()).has_value(); }));
    EXPECT_NEAR((*taken)[0], 1.5, 1e-3);
    EXPECT_NEAR((*taken)[1], -2.0, 1e-3);
    EXPECT_NEAR((*taken)[2], -0.25, 1e-3);
    link->arm(false);
}

// A touch outside the jog window leaves the capture standing on the card;
// each way of clearing the latch forgets it: the window's own, the device's
// from a caller already holding the card lock, and reading the capture with
// the clear flag.
TEST_F(NmRun, ClearingTheLatchForgetsAnEarlierCapture) {
    Start();
    const std::optional<ToolSensorLink> link = card_sensor_link(ctx_);
    ASSERT_TRUE(link.has_value());
    CNM* device = nm_device(ctx_);
    struct Way {
        const char* name;
        std::function<void()> clear;
    };
    const Way ways[] = {
        {"window", [&] { link->clearLatch(); }},
        {"under the card lock",
         [&] {
             std::lock_guard lock(device->CardLock());
             EXPECT_EQ(device->ClearSharedValue1(), 0);
         }},
        {"read and clear", [&] { device->ReadAxisValue(2, true); }},
    };
    for (const Way& way : ways) {
        Input(kSensorBit, false);
        ASSERT_TRUE(wait_for([&] { return !link->touched(); })) << way.name;
        link->arm(true);
        Input(kSensorBit, true);
        ASSERT_TRUE(wait_for([&] { return device->IsProbeTriggered(); })) << way.name;
        way.clear();
        EXPECT_FALSE(device->IsProbeTriggered()) << way.name;
        EXPECT_FALSE(link->latched().has_value()) << way.name;
        link->arm(false);
    }
}

// The sample's tools 1 to 3 touch the sensor on their centre lines; the
// sensor's surface is at Z -0.5.
TEST_F(NmRun, ProbeAllMeasuresEveryToolWithSensorData) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    Start();
    Card("probe-surface 2 -0.5 " + std::to_string(kSensorBit));
    Run("G90 G20\nG28 X0 Y0 Z0\nT1 M6\nM2\n");
    Answers answers;
    shell::set_message_presenter(&answers);
    std::atomic<bool> done{false};
    std::thread operator_([&] { Operate(done); });
    {
        const std::optional<ToolSensorLink> link = card_sensor_link(ctx_);
        ASSERT_TRUE(link.has_value());
        CDlgToolHeightProbe window(app_tool_library(), app_tool_library_path(), GetToolHeightProbe(),
                                   machine_tool_probe_host(nullptr, ctx_, *link));
        EXPECT_EQ(window.SelectedTool(), 1);
        window.ProbeAllTools();
        window.Done();
    }
    done = true;
    operator_.join();
    EXPECT_TRUE(answers.Saw("Updated Tool Offsets for tools: 1, 2, 3"))
        << (answers.texts.empty() ? "" : answers.texts.back());
    for (int tool : {1, 2, 3}) EXPECT_NEAR(app_tool_library()->GetTool(tool).Height, -0.5, 1e-3) << tool;
    CToolLibrary saved;
    saved.Load(app_tool_library_path());
    EXPECT_NEAR(saved.GetTool(3).Height, -0.5, 1e-3);
}

}  // namespace
}  // namespace nextmove::testing
