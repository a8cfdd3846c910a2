// The 3D machine window over the real 3D control (offscreen, drawing
// nothing): notifications, the impact stop and move back, the environment
// and the window's close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <fstream>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/changer_view.h"
#include "control/verify/machine3d/ui/changer_view_hooks.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "platform/files/tests/test_folder.h"

namespace {

using namespace machine3d;

class Cnc3DFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.axisCount = 3;
        ctx.axes = std::make_unique<AxisState[]>(4);
        ctx.dpi = 1;
        ctx.spindleOverride = 1.0;
        ctx.kind = KIND_SIMULATION;
        std::ofstream(folder / "Mill.3DC") << "[General]\nShowTable=0\n";
        Ko3DControlSink::SetMessageHandler([this](const std::string& text) { messages.push_back(text); });
        Ko3DControlSink::SetTextObserver([this](const std::string& text) { texts.push_back(text); });
        CCNC3DFrame::SetErrorHandler([this](const std::string& text) { messages.push_back(text); });
        options.modelIndex = 5;
        options.config.machineType = "PELLION";
        options.config.machineName = "PELLION1";
        options.config.sceneFile = (folder / "Mill.3DC").string();
        options.config.cfgFile = (folder / "3D.CFG").string();
        options.config.startWait.program = (folder / "none").string();
        options.devices = {"NullDevice"};
        frame = new CCNC3DFrame;
        area.addSubWindow(frame);
    }
    void TearDown() override {
        delete frame;
        Ko3DControlSink::SetMessageHandler(nullptr);
        Ko3DControlSink::SetTextObserver(nullptr);
        CCNC3DFrame::SetErrorHandler(nullptr);
    }
    bool Create() {
        const bool created = frame->Create(&ctx, options);
        texts.clear();
        messages.clear();
        return created;
    }

    platform::test::TempFolder folder;
    ControlContext ctx;
    Machine3DWindowOptions options;
    QMdiArea area;
    CCNC3DFrame* frame = nullptr;
    std::vector<std::string> texts, messages;
};

TEST_F(Cnc3DFrameTest, CreatesTheModelAndRegistersIt) {
    ASSERT_TRUE(Create()) << frame->lastError;
    EXPECT_NE(frame->Model(), nullptr);
    EXPECT_EQ(program_machine_model().get(), frame->Model());
    EXPECT_EQ(machine_view(), frame);
    EXPECT_EQ(frame->WindowList().size(), 2u);
    EXPECT_EQ(frame->windowTitle().toStdString(), "3D Image");
    // The table's show flag went to the model from the environment.
    EXPECT_EQ(frame->Environment()[4].show, 0);
    EXPECT_EQ(frame->Environment()[0].texture, "BackDefault");
    delete frame;
    frame = nullptr;
    EXPECT_EQ(program_machine_model(), nullptr);
    EXPECT_EQ(machine_view(), nullptr);
}

TEST_F(Cnc3DFrameTest, AnUnknownMachineModelGivesNoWindowAndNoMessage) {
    options.modelIndex = 3;
    EXPECT_FALSE(frame->Create(&ctx, options));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(program_machine_model(), nullptr);
}

TEST_F(Cnc3DFrameTest, SetJointMovesTheAxesOnlyOnTheSimulation) {
    ASSERT_TRUE(Create());
    frame->OnNotification("SETJOINT 1 25400 50800");
    EXPECT_DOUBLE_EQ(ctx.axes[0].position, -1.0);
    EXPECT_DOUBLE_EQ(ctx.axes[1].position, 2.0);
    ctx.kind = KIND_NEXTMOVE;
    frame->OnNotification("SETJOINT 1 0 0");
    EXPECT_DOUBLE_EQ(ctx.axes[1].position, 2.0);
}

TEST_F(Cnc3DFrameTest, AnImpactInARunStopsItAtOnceAndMovesBackAfterTheCommand) {
    ASSERT_TRUE(Create());
    ctx.runFlags = RUN_RUNNING;
    ctx.axes[2].position = -3;
    frame->OnNotification("IMPACTSETJOINT 1 0 0 -25400");
    EXPECT_EQ(ctx.stopCode.load(), kStopCollision);
    // The message and the move back come once the control's command is done.
    EXPECT_TRUE(messages.empty());
    EXPECT_DOUBLE_EQ(ctx.axes[2].position, -3.0);
    QTest::qWait(20);
    EXPECT_EQ(messages, (std::vector<std::string>{"An Impact has occured!"}));
    EXPECT_DOUBLE_EQ(ctx.axes[2].position, -1.0);
}

TEST_F(Cnc3DFrameTest, ImpactsOutsideARunOrWithoutCollisionDetectionStopNothing) {
    ASSERT_TRUE(Create());
    frame->OnNotification("IMPACT 1 0 0 0");
    QTest::qWait(20);
    EXPECT_EQ(ctx.stopCode.load(), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"The Vise must be closed!"}));

    std::ofstream(folder / "3D.CFG") << "[GENERAL]\nCollisionDetection=0\n";
    frame->Model()->SerializeSettings(false);
    messages.clear();
    ctx.runFlags = RUN_RUNNING;
    frame->OnNotification("IMPACTSETJOINT 1 0 0 0");
    QTest::qWait(20);
    EXPECT_EQ(ctx.stopCode.load(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Cnc3DFrameTest, SavingTheEnvironmentSendsSetEnvironmentOnce) {
    ASSERT_TRUE(Create());
    frame->Environment()[1].color = 255;
    frame->SerializeEnvironment(true);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "SETENVIRONMENT"), 1);
    frame->Environment()[1].color = 0;
    frame->SerializeEnvironment(false);
    EXPECT_EQ(frame->Environment()[1].color, 255);
}

TEST_F(Cnc3DFrameTest, ClosingHidesTheWindowAndKeepsTheModel) {
    ASSERT_TRUE(Create());
    frame->show();
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NE(program_machine_model(), nullptr);
}

TEST_F(Cnc3DFrameTest, TextsFromAnotherThreadWaitForTheUserInterfaceThread) {
    ASSERT_TRUE(Create());
    std::atomic<bool> done{false};
    // The start sent these positions already: forget them so they go again.
    frame->Model()->ClearIoImages();
    std::thread worker([&] {
        frame->Model()->SendPositions(255);
        done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) QTest::qWait(2);
    worker.join();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "CNCSETPOS 1 0 0 0 0 100 ");
}

// The changer's calls reach the window's model: at once on the user-
// interface thread, posted from another (the run thread's tool change
// never waits for the window), and not at all once the window has gone.
TEST_F(Cnc3DFrameTest, TheChangersCallsReachTheWindowsModel) {
    install_changer_view();
    ChangerView* view = changer_view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CarouselPosition(), -1) << "no window yet";
    ASSERT_TRUE(Create());
    ctx.runFlags = RUN_RUNNING;  // the platter's redraw is forced even in a run
    view->ShowCarousel(5);
    EXPECT_EQ(view->CarouselPosition(), 5);
    EXPECT_EQ(texts, (std::vector<std::string>{"RENDER"}));
    texts.clear();
    view->MechanicsMoved(1, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"RENDER"})) << "the platter drawn in the run";
    ctx.runFlags = 0;

    texts.clear();
    std::thread runThread([view] { view->CurrentStationChanged(2); });
    runThread.join();
    EXPECT_TRUE(texts.empty()) << "posted, not waited for";
    for (int i = 0; i < 500 && texts.size() < 2; ++i) QTest::qWait(2);
    EXPECT_EQ(texts, (std::vector<std::string>{"SETRENDER 1 0", "SETRENDER 1 1"}));

    delete frame;
    frame = nullptr;
    texts.clear();
    view->CurrentStationChanged(3);
    view->ShowCarousel(1);
    EXPECT_EQ(view->CarouselPosition(), -1);
    EXPECT_TRUE(texts.empty());
    set_changer_view(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
