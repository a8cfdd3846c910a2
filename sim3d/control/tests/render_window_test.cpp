/*
 * Opens, steps and closes render windows through the control and checks the state that the windows
 * share. Open3D yields a window id, which leads to the window and its context with the command
 * queue; the engine state holds the window count, the tick counter and the switch for timed
 * stepping. Commands arrive through SendMsg, and timer ticks work them off when the mode calls for
 * it. Answers show up in the host's replies and errors in the recorded message boxes, so most
 * tests compare those two lists.
 */
#include <gtest/gtest.h>

#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/control/timer_step.h"
#include "sim3d/control/tests/control_fixture.h"

namespace ko3d::test {
namespace {

using RenderWindows = ControlFixture;

// A failed Open3D gives id 0, so the callers check the pointer before they use it.
RenderWindow* window_of(std::int32_t id) { return RenderWindow::of(static_cast<WindowId>(id)); }

TEST_F(RenderWindows, ModeNamesTheClassAndTheLastModeRulesEveryWindow) {
    auto control = make_control();
    // Modes outside the known range give id 0 and must not count as an open window.
    for (int mode : {0, 6, -1}) EXPECT_EQ(open3d(*control, mode), 0) << mode;
    EXPECT_EQ(engine().openWindows, 0);

    RenderWindow* first = window_of(open3d(*control, kModeCellSimulation));
    RenderWindow* second = window_of(open3d(*make_control(), kModeCellSimulation));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->windowClass(), "CellSimulation1");
    // The number in the class name runs on over all windows of the process, whatever their mode:
    // the third window below is CIMSimulation3, not CIMSimulation1. The title carries no number.
    EXPECT_EQ(second->windowClass(), "CellSimulation2");
    EXPECT_EQ(first->windowTitle(), "CellSimulation");
    EXPECT_EQ(first->parentWidget(), host.get());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(engine().openWindows, 2);

    // A production-line window makes the process's mode 3: the first cell
    // window's commands now wait for its timer.
    RenderWindow* line = window_of(open3d(*make_control(), kModeCimSimulation));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->windowClass(), "CIMSimulation3");
    EXPECT_TRUE(engine().timedStepOn);
    // The 1 only says that the command was accepted. It sits in the first window's queue without a
    // reply until the tick below runs it.
    EXPECT_EQ(call_short(*control, "SendMsg", {std::string("FOO"), std::int16_t(0)}), 1);
    EXPECT_TRUE(host->replies.empty());
    EXPECT_EQ(first->context()->commandQueue.size(), 1u);
    timers.tick(clock);
    EXPECT_EQ(host->replies, std::vector<std::string>{"LINEMSG Cannot process: FOO"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RenderWindows, FirstWindowOpensTheEngineAndTheLastClosesIt) {
    // The first device cannot be opened here and the second can, so each attempt to open the
    // engine leaves exactly one box. The number of boxes thus counts the attempts.
    set_sim_devices({"MSWindowsWinG", "NullDevice"});
    auto a = make_control();
    auto b = make_control();
    ASSERT_NE(open3d(*a, kModeCellSimulation), 0);
    ASSERT_NE(open3d(*b, kModeCellSimulation), 0);
    // The device that is missing here is reported once: the second window finds the engine open.
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Can't open 3D engine. DevName - MSWindowsWinG"});
    EXPECT_EQ(boxes[0].caption, "Ko3DSim");
    // The window count goes 2, 1, 2 and then 0 in the steps that follow; only the 0 closes the
    // engine, which the second box after the next Open3D proves.
    delete embedding(a).RenderWindow();
    EXPECT_EQ(engine().openWindows, 1);
    auto c = make_control();
    ASSERT_NE(open3d(*c, kModeCellSimulation), 0);
    EXPECT_EQ(boxes.size(), 1u);  // still open: no second attempt on the missing device
    delete embedding(b).RenderWindow();
    delete embedding(c).RenderWindow();
    EXPECT_EQ(engine().openWindows, 0);
    ASSERT_NE(open3d(*make_control(), kModeCellSimulation), 0);
    EXPECT_EQ(boxes.size(), 2u);  // closed with the last window, so opened again
    EXPECT_EQ(engine().openWindows, 1);
}

TEST_F(RenderWindows, NoDeviceLeavesTheWindowWithoutContextAndOpen3DWithNone) {
    // Neither device opens here, and no NullDevice is listed to fall back on. That makes one box
    // for each device and a third for the window itself.
    set_sim_devices({"MSWindows", "MSWindowsWinG"});
    auto control = make_control();
    EXPECT_EQ(open3d(*control, kModeCellSimulation), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(box_texts()[0], "Can't open 3D engine. DevName - MSWindows");
    EXPECT_EQ(box_texts()[1], "Can't open 3D engine. DevName - MSWindowsWinG");
    // rfind with position 0 tests for a prefix; the text after the bracket is left open.
    EXPECT_EQ(box_texts()[2].rfind("(3) Can't create render window ! (", 0), 0u);
    EXPECT_EQ(engine().openWindows, 0);
    EXPECT_EQ(call_short(*control, "GetNewIntID"), 0);  // no window: every method answers 0
}

TEST_F(RenderWindows, SceneFileNamesLongerThanTheFieldAreRefused) {
    auto control = make_control();
    // 260 characters are one too many and 259 are the longest name taken. The accepted name
    // belongs to no real scene, so a missing file does not keep the window from opening.
    EXPECT_EQ(open3d(*control, kModeCellSimulation, std::string(260, 'x')), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Error:\nThe file name is too long: xxx", 0), 0u);
    EXPECT_EQ(engine().openWindows, 0);
    EXPECT_NE(open3d(*control, kModeCellSimulation, std::string(259, 'x')), 0);
}

TEST_F(RenderWindows, ControlWithoutContainerRefusesOpen3D) {
    std::shared_ptr<IDispatch> control;
    // The control is created directly and never activated in a host, unlike those from
    // make_control, so it has no container to put a window in.
    ASSERT_EQ(platform::com::create_instance(std::string(kProgIdKo3DSimCtrl), &control), platform::com::S_OK);
    EXPECT_EQ(open3d(*control, kModeCellSimulation), 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Fail to create Ko3DSim"});
}

TEST_F(RenderWindows, TimerStepCountsEveryTickAndSkipsABusyOrUntimedWindow) {
    auto control = make_control();
    RenderWindow* window = window_of(open3d(*control, kModeCimSimulation));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    window->makeCurrent();
    context.commandQueue.push_back({"RENDER"});
    context.busy = 1;  // a step already runs (a message box pumping messages)
    // The counter goes up even though the step is skipped, and the queued command must survive.
    // The three calls in this test give 1, 2 and 3, though only the last one steps.
    window->onTimer(kSimTimerId);
    EXPECT_EQ(engine().tickCounter, 1u);
    EXPECT_EQ(context.commandQueue.size(), 1u);
    context.busy = 0;
    window->onTimer(1);  // only timer 3 steps
    EXPECT_EQ(context.commandQueue.size(), 1u);
    const int renders = window_scene_views().renders;
    window->onTimer(kSimTimerId);
    EXPECT_EQ(engine().tickCounter, 3u);
    EXPECT_TRUE(context.commandQueue.empty());
    EXPECT_EQ(window_scene_views().renders, renders + 2);  // RENDER itself, then the step's redraw
    // The step must clear its busy mark when it ends, or every later tick would be skipped.
    EXPECT_EQ(context.busy, 0);
}

TEST_F(RenderWindows, WeldingStepsOnEveryFifthTickAndTheScriptOnTheOthers) {
    auto control = make_control();
    RenderWindow* window = window_of(open3d(*control, kModeCellSimulation));
    ASSERT_TRUE(window);
    std::vector<std::string> stages;
    SimHooks& hooks = sim_hooks();
    // With false as the answer, the step goes on to the script or the welding after the timeline.
    hooks.stepTimeline = [&](SimWindowContext&) {
        stages.push_back("timeline");
        return false;
    };
    hooks.weldingRuns = [](SimWindowContext&) { return true; };
    hooks.animateWelding = [&](SimWindowContext&) { stages.push_back("weld"); };
    hooks.demoScriptOpen = [] { return true; };
    hooks.stepDemoScript = [&](SimWindowContext&) { stages.push_back("script"); };
    // This tick runs no stage but still counts as number 1, so the loop below covers ticks 2 to 5
    // and the welding falls on its last round.
    timers.tick(clock);  // the timed step is off: only counted
    EXPECT_TRUE(stages.empty());
    // Another timer id must not switch the timed step on; only kSimTimerId does.
    EnableSimTimer(2, true);
    EXPECT_FALSE(engine().timedStepOn);
    EnableSimTimer(kSimTimerId, true);
    const int renders = window_scene_views().renders;
    for (int tick = 2; tick <= 5; ++tick) timers.tick(clock);
    // Ticks 2, 3 and 4 give timeline and script, and tick 5 gives timeline and weld: the welding
    // takes the script's place on that tick.
    EXPECT_EQ(stages, (std::vector<std::string>{"timeline", "script", "timeline", "script", "timeline", "script",
                                                "timeline", "weld"}));
    EXPECT_EQ(window_scene_views().renders, renders + 1);  // the welding tick redraws
}

TEST_F(RenderWindows, SetUpModesIgnoreCommands) {
    for (int mode : {kModeTovrana, kModeKelvast}) {
        auto control = make_control();
        ASSERT_NE(open3d(*control, mode), 0);
        EXPECT_EQ(call_short(*control, "SendMsg", {std::string("FOO"), std::int16_t(0)}), 1);
    }
    // The tick rules out that the commands were merely queued: even after it no reply comes.
    timers.tick(clock);
    EXPECT_TRUE(host->replies.empty());
}

TEST_F(RenderWindows, LogoBitmapShowsUntilASceneIsOpened) {
    auto control = make_control();
    QWidget* logo = embedding(control).ControlWindow();
    ASSERT_TRUE(logo);
    const QImage shot = logo->grab().toImage();
    const QImage bitmap(QStringLiteral(":/ko3dsim/bitmap210.bmp"));
    // Without this check a bitmap missing from the resources would look like a wrong colour.
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).rgb(),
              bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 2).rgb());
}

TEST_F(RenderWindows, Logo3DOpensAProductionLineWindowAtActivation) {
    std::shared_ptr<IDispatch> control;
    ASSERT_EQ(platform::com::create_instance(std::string(kClsidKo3DSimCtrl), &control), platform::com::S_OK);
    controls.push_back(control);
    // The scene name has to be set before activation, because activation itself opens the window.
    // That is why the control is built by hand here; it is put into the fixture's list as well.
    embedding(control).put_Logo3D("CELL.3DC");
    embedding(control).InPlaceActivate(host.get());
    auto* window = dynamic_cast<RenderWindow*>(embedding(control).RenderWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowClass(), "CIMSimulation1");
    EXPECT_EQ(engine().open3dSceneFile, "CELL.3DC");
    EXPECT_EQ(engine().open3dReserved, 1);
}

}  // namespace
}  // namespace ko3d::test
