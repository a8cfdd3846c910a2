#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "serial/tests/koser_fixture.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/tests/control_fixture.h"

namespace ko3d::test {
namespace {

// The control's serial link: KOSER32 on a pseudo-terminal whose far end the
// test writes, its reader thread sending the chunks to the render window.
class ControlSerialPort : public koser::test::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        reset_engine_state();
        set_sim_devices({"NullDevice"});
        set_sim_box_sink([](const SimMessageBox&) { return 1; });
        WriteSettings(folders.program, 1);
        Start();
        ASSERT_EQ(platform::com::create_instance(std::string(kClsidKo3DSimCtrl), &control), platform::com::S_OK);
        platform::com::query<IKo3DSimEmbedding>(control)->InPlaceActivate(&host);
        Variant window;
        ASSERT_EQ(platform::com::call(*control, "Open3D", {std::int16_t(4), scene(), std::int16_t(0)}, &window),
                  platform::com::S_OK);
    }
    virtual std::string scene() { return std::string(); }
    void TearDown() override {
        LinkTest::TearDown();
        control.reset();
        set_sim_box_sink(nullptr);
        set_sim_devices({"MSWindows", "MSWindowsWinG", "NullDevice"});
    }
    std::int16_t call_short(std::string_view name) {
        Variant result;
        EXPECT_EQ(platform::com::call(*control, name, {}, &result), platform::com::S_OK);
        std::int16_t value = -1;
        EXPECT_EQ(result.to(value), platform::com::S_OK);
        return value;
    }
    // Pumps the window's event loop until the host has this many replies (at most 5 s).
    bool wait_for_replies(std::size_t count) {
        for (int i = 0; i < 500 && host.replies.size() < count; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return host.replies.size() >= count;
    }

    platform::ManualClock clock{5'000'000};
    platform::ScopedClock installClock{clock};
    HostWindow host;
    std::shared_ptr<IDispatch> control;
};

TEST_F(ControlSerialPort, LinesFromThePortRunAsCommandsUntilDelayHoldsThemBack) {
    ASSERT_TRUE(far.ok);
    ASSERT_EQ(call_short("InitSerialPort"), 1);
    const int before = window_scene_views().renders;
    far.Send("JOINT 1 0 0 0 0 0 0\rMESSAGE FIRST\rDELAY 2\rRENDER\rMESSAGE HELD\r");
    ASSERT_TRUE(wait_for_replies(1));
    // The rest of the write comes in the same chunk or right behind it.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(engine().serialDelayUntilMs, 0u);
    clock.advance(2000);
    far.Send("MESSAGE LATER>");
    ASSERT_TRUE(wait_for_replies(2));
    EXPECT_EQ(host.replies, (std::vector<std::string>{"LINEMSG MESSAGE FIRST", "LINEMSG MESSAGE LATER"}));
    EXPECT_EQ(window_scene_views().renders, before + 2);  // the two MESSAGE redraws; RENDER was dropped
    EXPECT_EQ(call_short("ExitSerialPort"), 1);
}

// The robot cell beside the programs, driven by its script's lines written
// at the far end of the link: the KO4 picks the box and puts it down.
class RobotCellSerialPort : public ControlSerialPort {
protected:
    std::string scene() override {
        const std::filesystem::path cell = folders.program / "RobotCell.3DC";
        std::filesystem::copy_file(KO3D_SAMPLE_DIR "/RobotCell.3DC", cell,
                                   std::filesystem::copy_options::overwrite_existing);
        return cell.string();
    }
};

TEST_F(RobotCellSerialPort, ScriptLinesOverTheLinkPickAndPlaceTheBox) {
    ASSERT_TRUE(far.ok);
    ASSERT_EQ(call_short("InitSerialPort"), 1);
    std::ifstream in(KO3D_SAMPLE_DIR "/RobotCell.txt");
    std::string text, line;
    while (std::getline(in, line)) text += line + "\r";
    host.replies.clear();
    far.Send(text);
    const std::vector<std::string> expected{"INPUT_DIGITAL 1 ", "SETGRIPPER 1 69.999000 0 ",
                                            "SETGRIPPER 1 20.000000 0 ", "SETGRIPPER 1 69.999000 0 "};
    ASSERT_TRUE(wait_for_replies(expected.size()));
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(host.replies, expected);  // no impact on the way
    EXPECT_EQ(call_short("ExitSerialPort"), 1);
}

}  // namespace
}  // namespace ko3d::test
