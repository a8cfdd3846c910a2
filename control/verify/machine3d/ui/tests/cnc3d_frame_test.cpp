// The 3D machine window over the real 3D control (offscreen, drawing
// nothing): notifications, the impact stop and move back, the environment
// and the window's close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/changer_view.h"
#include "control/verify/machine3d/ui/changer_view_hooks.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"
#include "control/verify/machine3d/ui/cnc3d_views.h"
#include "platform/profile/text_convert.h"
#include "ui/controls/control_id.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "platform/files/tests/test_folder.h"
#include "ui/windows/window_registry.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "platform/profile/profile_file.h"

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

// The main frame's layout broadcast is what keeps the window where the
// operator left it from one run to the next.
TEST_F(Cnc3DFrameTest, TheLayoutBroadcastSavesAndRestoresThePlacement) {
    options.windowProfile = (folder / "Config.ini").string();
    ASSERT_TRUE(Create());
    frame->setGeometry(QRect(30, 40, 320, 240));
    ui::send_window_message(frame, ui::UWM_SAVE_LAYOUT, 1, 0);
    EXPECT_EQ(platform::ProfileFile(options.windowProfile).GetString("WindowSettings", "GraphicWindowPos", ""),
              "0,30,40,349,279");
    frame->setGeometry(QRect(0, 0, 200, 150));
    ui::send_window_message(frame, ui::UWM_SAVE_LAYOUT, 0, 0);
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 320, 240));
}

TEST_F(Cnc3DFrameTest, ClosingHidesTheWindowAndKeepsTheModel) {
    ASSERT_TRUE(Create());
    frame->show();
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NE(program_machine_model(), nullptr);
}

// At shut-down the model goes before the controller does: nothing the
// window still receives may reach the controller's context afterwards.
TEST_F(Cnc3DFrameTest, AReleasedModelLeavesTheControllerAlone) {
    ASSERT_TRUE(Create());
    frame->ReleaseModel();
    EXPECT_EQ(frame->Model(), nullptr);
    EXPECT_EQ(program_machine_model(), nullptr);
    EXPECT_EQ(machine_view(), nullptr);
    ctx.runFlags = RUN_RUNNING;
    frame->OnNotification("IMPACTSETJOINT 1 0 0 -25400");
    frame->OnNotification("SETJOINT 1 25400 50800");
    QTest::qWait(20);
    EXPECT_EQ(ctx.stopCode.load(), 0);
    EXPECT_DOUBLE_EQ(ctx.axes[0].position, 0.0);
    EXPECT_TRUE(messages.empty());
    frame->SendCommand("RENDER");
    EXPECT_TRUE(texts.empty());
}

// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// An extra view asks the control to render it when it paints; the control
// shows the picture in that paint, and asks for no paint again.
TEST_F(Cnc3DFrameTest, TheExtraViewsShowTheirPicturesWithoutRepaintingForEver) {
    ASSERT_TRUE(Create());
    area.resize(900, 600);
    area.show();
    frame->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(20);
    ASSERT_EQ(frame->WindowList().size(), 2u);
    for (ko3d::WindowId handle : frame->WindowList()) {
        QWidget* pane = ui::window_of(handle);
        ASSERT_NE(pane, nullptr);
        ASSERT_GT(pane->width(), 20);
        // Before: never painted, so whatever grab() starts from shows.
        const QImage picture = pane->grab().toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_EQ(middle, QColor::fromRgbF(0.6f, 0.6f, 0.6f)) << middle.name().toStdString();
        PaintCounter counter;
        pane->installEventFilter(&counter);
        pane->update();
        QTest::qWait(100);
        pane->removeEventFilter(&counter);
        EXPECT_GE(counter.paints, 1);
        EXPECT_LE(counter.paints, 3) << "the pane keeps repainting";
        // The control's scroll bar follows the pane's right edge.
        pane->resize(pane->width() + 40, pane->height());
        pane->repaint();
        auto* bar = pane->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->geometry().right(), pane->width() - 1);
        EXPECT_EQ(bar->height(), pane->height());
    }
}

// The main view is the control's window over its pane, which never paints:
// a resized pane has the view drawn again at its new size.
TEST_F(Cnc3DFrameTest, TheMainViewIsDrawnAgainAtTheSizeOfItsResizedPane) {
    ASSERT_TRUE(Create());
    area.resize(600, 400);
    area.show();
    frame->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(20);
    area.resize(1000, 700);
    QTest::qWait(20);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : frame->findChildren<QScrollBar*>(QStringLiteral("ko3d.vscroll"))) {
        const auto& panes = frame->WindowList();
        if (std::find(panes.begin(), panes.end(), ui::window_handle(b->parentWidget())) == panes.end()) bar = b;
    }
    ASSERT_NE(bar, nullptr) << "the main view's scroll bar";
    QWidget* pane = bar->parentWidget()->parentWidget();
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(pane->width(), 600);
    EXPECT_EQ(bar->geometry().right(), pane->width() - 1);
}

// The emulation's two 3D panes are made with the window as extra views of
// the control, start on the emulation's camera, and go with the window.
TEST_F(Cnc3DFrameTest, TheEmulationsTwo3DPanesAreExtraViewsWithTheirOwnCamera) {
    QWidget emulationArea;
    options.emulationArea = &emulationArea;
    ASSERT_TRUE(Create());
    ASSERT_EQ(frame->WindowList().size(), 4u);
    const struct {
        const char* name;
        int id;
    } expected[] = {{"Fanuc3D", 1234}, {"Fanuc3D2", 1236}};
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(expected[n].name);
        CEmul3D* pane = frame->EmulationPane(n);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->objectName().toStdString(), expected[n].name);
        EXPECT_EQ(ui::control_id(pane), expected[n].id);
        EXPECT_EQ(pane->parentWidget(), &emulationArea);
        EXPECT_FALSE(pane->isVisible()) << "the emulation shows it";
        EXPECT_EQ(frame->WindowList()[2 + n], ui::window_handle(pane));
        // The control holds the pane's camera as restored at creation.
        emul::EmulCamera camera;
        camera.window = pane->Handle();
        camera.distance = 0;
        pane->GetCameraPos(camera);
        EXPECT_FLOAT_EQ(camera.distance, 2.0f);
        EXPECT_FLOAT_EQ(camera.targetY, 1.19f);
        // Another camera for this pane leaves the other's alone.
        camera.distance = 5.0f;
        pane->SetCameraPos(camera);
    }
    emul::EmulCamera first;
    first.window = frame->EmulationPane(0)->Handle();
    frame->EmulationPane(0)->GetCameraPos(first);
    EXPECT_FLOAT_EQ(first.distance, 5.0f);
    QPointer<CEmul3D> pane = frame->EmulationPane(1);
    delete frame;
    frame = nullptr;
    EXPECT_TRUE(pane.isNull());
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
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
