#include <gtest/gtest.h>

#include <string>

#include "serial/tests/koser_fixture.h"
#include "sim3d/engine/serial_link.h"
#include "sim3d/engine/tests/engine_fixture.h"

namespace ko3d::test {
namespace {

// A render window on the far side of KOSER32, its port a pseudo-terminal.
// The receiver keeps the chunks the link's reader hands over; the test
// thread, standing for the window's thread, passes them to the engine.
class SerialLinkToEngine : public koser::test::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        reset_engine_state();
        context.mainView.window = kRenderWindow;
        context.hostWindow = kHostWindow;
        host.renderWindow = &context;
        engine().host = &host;
        engine().views = &views;
        engine().mode = kModeCellSimulation;
        SetCurrentContext(&context);
        WriteSettings(folders.program, 1);
        Start();
    }
    void TearDown() override {
        LinkTest::TearDown();
        reset_engine_state();
    }
    // Sends the bytes from the far end and hands what arrived to the window.
    void receive(const std::string& bytes) {
        const std::size_t before = delivered;
        far.Send(bytes);
        const auto calls = window.WaitFor(before + bytes.size());
        std::size_t seen = 0;
        for (const auto& call : calls) {
            seen += call.bytes.size();
            if (seen <= delivered) continue;
            host.deliver(static_cast<std::uint32_t>(call.kind), call.bytes);
            delivered = seen;
        }
    }

    platform::ManualClock clock{5'000'000};
    platform::ScopedClock installClock{clock};
    SimWindowContext context;
    RecordingHost host;
    CountingViews views;
    std::size_t delivered = 0;
};

TEST_F(SerialLinkToEngine, LinesFromThePortBecomeCommandsAndDelayHoldsThemBack) {
    ASSERT_TRUE(far.ok);
    ASSERT_EQ(SimInitSerialPort(koser32_link(), &window), 1);
    receive("MESSAGE FROM PORT\rDELAY 2\rRENDER\r");
    EXPECT_EQ(host.replies, std::vector<std::string>{"LINEMSG MESSAGE FROM PORT"});
    EXPECT_EQ(views.renders, 1);  // the redraw MESSAGE asks for; RENDER was held back
    clock.advance(2000);
    receive("RENDER>");
    EXPECT_GT(views.renders, 1);
    EXPECT_EQ(SimExitSerialPort(koser32_link()), 1);
}

}  // namespace
}  // namespace ko3d::test
