// The networked back-end against the real milling broker and bridge, and
// netctl's mill on loopback: binding failures, the named operations' item
// addresses and units, the controller-not-ready read path, the G-code error
// path of a queue file, and queued moves completed by the executing line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/broker/broker_library.h"
#include "control/backends/networked/broker/sieg_wrapper.h"
#include "control/backends/networked/device/csiegctl.h"
#include "control/backends/networked/tests/broker_fixture.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/testing/eventually.h"
#include "platform/time/clock.h"

namespace networked {
namespace {

// Collects the texts logged during its life, whatever their level. Has wants the whole text, Count
// only its beginning, and All joins everything for a failure message.
class LogCapture {
public:
    LogCapture()
        : sink_(std::make_shared<platform::MemoryLogSink>()), route_(platform::program_log().add_sink(sink_)) {}
    ~LogCapture() { platform::program_log().remove_sink(route_); }
    bool Has(const std::string& text) const {
        for (const std::string& t : sink_->texts())
            if (t == text) return true;
        return false;
    }
    int Count(const std::string& start) const {
        int count = 0;
        for (const std::string& t : sink_->texts()) count += t.rfind(start, 0) == 0 ? 1 : 0;
        return count;
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : sink_->texts()) all += t + "\n";
        return all;
    }

private:
    std::shared_ptr<platform::MemoryLogSink> sink_;
    platform::Logger::RouteId route_;
};

// A binding fails in two ways here: the file is not in the folder, or it lacks an export. Both
// must leave the library not loaded and name what is missing in the log. The first status is the
// Windows result code for a file not found; its low 16 bits are the 2 shown in the log text.
TEST(BrokerBinding, AMissingLibraryOrExportFailsTheBinding) {
    platform::test::TempFolder empty;
    LogCapture log;
    BrokerLibrary missing;
    EXPECT_EQ(missing.Bind("Nolvex_M.dll", empty.path()), static_cast<int32_t>(0x80070002u));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_TRUE(log.Has("Error (2): Missing Broker DLL '" + (empty.path() / "Nolvex_M.dll").string() + "'"))
        << log.All();

    BrokerLibrary partial;
    EXPECT_EQ(partial.Bind("NolvexWithoutRefresh.dll"), kBindFailed);
    EXPECT_FALSE(partial.IsLoaded());
    EXPECT_TRUE(log.Has("Error: Missing Broker DLL Export: 'Nolvex_Refresh'")) << log.All();
}

// Connects a device without a control context to a controller of the test's own. The set-up order
// matters: the settings must be in place before the broker and bridge connect, and the controller
// has to be running before its address can be passed on.
class BrokerSession : public ::testing::Test {
protected:
    void SetUp() override {
        testing::use_private_settings(folder.path());
        ASSERT_TRUE(controller.Start());
        device = std::make_unique<CSiegCtl>(nullptr);
        ASSERT_TRUE(device->ConnectBroker({false, controller.a, controller.b, {}, ""}));
        ASSERT_TRUE(testing::wait_for_first_status(*device));
    }
    SiegWrapper& w() { return *device->Wrapper(); }
    BrokerLibrary& broker() { return device->Broker(); }

    // Members are destroyed in reverse order, so the device goes first, while the controller it
    // talks to and the settings folder still exist.
    platform::test::TempFolder folder;
    testing::LoopbackController controller;
    std::unique_ptr<CSiegCtl> device;
};

// The calls take inches and count axes from 0; the items hold millimetres and count axes from 1.
// So 0.5 inch of backlash on axis 1 reads 12.7 at item axis 2, a jog feed of 12 inches a minute
// reads 304.8, and an override of 0.8 reads 80. The cases share one session, so their order
// counts: the rapid override must be seen unchanged at 100 before a later case sets it to 60.
TEST_F(BrokerSession, NamedOperationsWriteTheirItemsInMillimetres) {
    struct Case {
        const char* name;
        std::function<bool()> operation;
        ItemAddress item;
        double expected;  // as the broker holds it
    };
    const int xAxis[1] = {0};
    const double jogDistance[1] = {0.1};
    const std::vector<Case> cases = {
        {"backlash of Y", [&] { return w().SetBacklash(1, 0.5); }, {2, 5, 0, 2}, 12.7},
        {"spindle speed", [&] { return w().SetSpindleSpeed(1200); }, {1, 95, 0, 0}, 1200},
        {"spindle override", [&] { return w().SetSpindleSpeedOverride(0.8); }, {1, 96, 0, 0}, 80},
        {"feed override", [&] { return w().SetOverrides(70, false); }, {1, 33, 0, 0}, 70},
        {"jog override", [&] { return w().SetOverrides(70, false); }, {1, 35, 0, 0}, 70},
        {"rapid override stays", [&] { return w().SetOverrides(70, false); }, {1, 72, 0, 0}, 100},
        {"rapid override follows", [&] { return w().SetOverrides(60, true); }, {1, 72, 0, 0}, 60},
        {"jog distance of X", [&] { return w().SetJogParameters(1, xAxis, jogDistance, 10); }, {2, 37, 0, 1}, 2.54},
        {"jog feed of X", [&] { return w().SetJogParameters(1, xAxis, jogDistance, 12); }, {2, 34, 0, 1}, 304.8},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.operation()) << c.name;
        double value = 0;
        // These four items are read as integers and the others as doubles, spindle speed (id 95)
        // among them.
        if (c.item.cls == 1 && (c.item.id == 96 || c.item.id == 33 || c.item.id == 35 || c.item.id == 72)) {
            int32_t n = 0;
            ASSERT_EQ(broker().ReadInteger(c.item, &n), 0) << c.name;
            value = n;
        } else {
            ASSERT_EQ(broker().ReadDouble(c.item, &value), 0) << c.name;
        }
        EXPECT_NEAR(value, c.expected, 1e-3) << c.name;
    }
    // Reads what the first case wrote, so that case has to stay in the table with its 0.5 inch.
    double inches = 0;
    ASSERT_TRUE(w().GetBacklash(1, inches));
    EXPECT_NEAR(inches, 0.5, 1e-4) << "read back in inches";
    double mm = 0;
    ASSERT_EQ(broker().ReadDouble({2, 1, 0, 1}, &mm), 0);
    double positions[4] = {};
    ASSERT_TRUE(w().GetPosition(0x1, positions));
    EXPECT_DOUBLE_EQ(positions[0], mm * kInchPerMm);
}

TEST_F(BrokerSession, OutOfRangeOutputWritesNothing) {
    LogCapture log;
    EXPECT_FALSE(w().SetOutput(32, true));
    EXPECT_TRUE(log.Has("SiegWrapper::SetOutput() called with out-of-range output: 32")) << log.All();
}

TEST_F(BrokerSession, ReadsFailWhileTheControllerIsNotReadyAndWritesAreSkipped) {
    double positions[4] = {7, 7, 7, 7};
    ASSERT_TRUE(w().GetPosition(0x7, positions));
    // The controller goes away: the broker's ready item drops to 0.
    controller.peer->set_silent(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    positions[0] = positions[1] = positions[2] = 7;
    // The ready item drops some time after the silence begins, so reads are repeated until one
    // fails, for at most ten seconds. The call after the loop is the one that is checked.
    while (w().GetPosition(0x7, positions) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    positions[0] = positions[1] = positions[2] = 7;
    EXPECT_FALSE(w().GetPosition(0x7, positions)) << "an unchanged value is not a position";
    EXPECT_FALSE(broker().Ready());
    // The outputs start with recognisable values: the positions must stay at 3, and changed must
    // be cleared from 0xFF to 0, so that a caller takes no axis as moved.
    double read[4] = {3, 3, 3, 3};
    uint8_t changed = 0xFF;
    EXPECT_FALSE(device->ReadPositions(read, changed));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(read[0], 3) << "positions keep their last value, never jump to 0";
    // Reads and writes differ here: a read reports failure, while a skipped write still returns
    // true.
    EXPECT_TRUE(w().SetSpindleSpeed(500)) << "a write is skipped as before";
}

// The third block is an arc with an end point but neither centre offsets nor a radius, which the
// broker's check refuses. With base 1 the block has sequence number 4, but the error gives its
// line in the file, 3, and the text is looked up by that. Run returns before it starts the
// channel.
TEST_F(BrokerSession, AGCodeErrorNamesTheLineAndItsText) {
    LogCapture log;
    CSiegDownloader file(&broker());
    ASSERT_TRUE(file.OpenNew(1));
    int32_t sequence = 0;
    ASSERT_TRUE(file.WriteBlock("G0X1Y1Z0", sequence));
    ASSERT_TRUE(file.WriteBlock("G1F100X2", sequence));
    ASSERT_TRUE(file.WriteBlock("G17G2X5Y5F100", sequence));
    int32_t next = 0;
    std::optional<SCGCodeError> error;
    EXPECT_FALSE(file.Run(next, error));
    ASSERT_TRUE(error.has_value()) << log.All();
    EXPECT_NE(error->code, 0);
    EXPECT_EQ(error->line, 3);
    EXPECT_EQ(error->text, "G17G2X5Y5F100");
    EXPECT_TRUE(log.Has("GCode Error: " + std::to_string(error->code) + " on line 3: 'G17G2X5Y5F100'")) << log.All();
    EXPECT_EQ(sc_stop_code_for_alarms(SC_ALARM_INTERNAL), 11);
}

// Four entries go in, a line mark before each of two moves, and each yields one completion. The
// rapid goes to X 0.5, Y -0.25 at Z 0, and the feed then lowers Z to -0.1 at the same X and Y, so
// the final position shows that both moves ran.
TEST_F(BrokerSession, QueuedMovesCompleteByTheExecutingLine) {
    device->SetModeBit(SC_MODE_STREAMING, true);
    SCQueueItem first, second;
    first.kind = SC_ITEM_RAPID;
    first.end[0] = 0.5, first.end[1] = -0.25;
    second.kind = SC_ITEM_FEED;
    second.feed = 40;
    second.end[0] = 0.5, second.end[1] = -0.25, second.end[2] = -0.1;
    ASSERT_TRUE(device->EnqueueLine(1));
    ASSERT_TRUE(device->EnqueueCommand(&first));
    ASSERT_TRUE(device->EnqueueLine(2));
    ASSERT_TRUE(device->EnqueueCommand(&second));
    device->Step();
    EXPECT_EQ(device->ActiveFile(), nullptr) << "a file is handed over only at a barrier, half full or at the end";
    // The four entries alone do not get a file handed over, so the end marker is what releases
    // them.
    ASSERT_TRUE(device->EnqueueEndMarker());
    EXPECT_FALSE(device->EnqueueEndMarker()) << "one end marker is enough";
    int completions = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (completions < 4 && std::chrono::steady_clock::now() < deadline) {
        device->Step();
        while (device->TakeCompletion()) ++completions;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(completions, 4) << "two line marks and two moves; the end marker counts none";
    double positions[4] = {};
    uint8_t changed = 0;
    ASSERT_TRUE(device->ReadPositions(positions, changed));
    EXPECT_NEAR(positions[0], 0.5, 1e-4);
    EXPECT_NEAR(positions[1], -0.25, 1e-4);
    EXPECT_NEAR(positions[2], -0.1, 1e-4);
    EXPECT_EQ(device->ActiveFile(), nullptr) << "the finished file is dropped";
    device->SetModeBit(SC_MODE_STREAMING, false);
}

// A jog step goes through the broker to the controller, which moves the
// axis by the step; the position read back shows it.
TEST_F(BrokerSession, AJogStepMovesTheAxisByTheStep) {
    // Mask 0x1 selects X, and the step is 0.1 inch. The loop ends as soon as X is within 0.0001 of
    // that; after a timeout the checks below judge the last position read.
    const double steps[4] = {0.1, 0, 0, 0};
    ASSERT_TRUE(device->Jog(0x1, steps, 30));
    double positions[4] = {};
    uint8_t changed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        device->Step();
        if (device->ReadPositions(positions, changed) && std::fabs(positions[0] - 0.1) < 1e-4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NEAR(positions[0], 0.1, 1e-4);
    EXPECT_NEAR(positions[1], 0, 1e-4);
}

// Homing does not go through a queue file, and it holds back what follows: the rapid behind it may
// not be handed over while the home runs. Axis 2 is Z, counted from 0.
TEST_F(BrokerSession, AHomeItemIsExecutedAtOnceAndCompletesWhenTheAxisIsHomed) {
    device->SetModeBit(SC_MODE_STREAMING, true);
    SCQueueItem home;
    home.kind = SC_ITEM_HOME;
    home.homeAxis = 2;
    SCQueueItem after;
    after.kind = SC_ITEM_RAPID;
    after.end[2] = -0.1;
    ASSERT_TRUE(device->EnqueueCommand(&home));
    ASSERT_TRUE(device->EnqueueCommand(&after));
    int completions = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (completions < 1 && std::chrono::steady_clock::now() < deadline) {
        device->Step();
        while (device->TakeCompletion()) ++completions;
        EXPECT_EQ(device->ActiveFile(), nullptr) << "nothing after the home item is handed over before it ends";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(w().HomingAxis(), 2);
    EXPECT_TRUE(w().IsAxisHomed(2));
    device->SetModeBit(SC_MODE_STREAMING, false);
}

// The home item waits for the controller's homing: the axis moves to its
// home switch over time, reads unhomed meanwhile, and the item completes
// only when the axis is there.
TEST_F(BrokerSession, AHomeItemCompletesOnlyWhenTheAxisHasMovedToItsHomeSwitch) {
    controller.model.write_register(1, 2, 20000);  // Z away from its switch
    const auto stepped = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The written position may take a while to show, so the test waits and then insists on it. An
    // axis already at its switch would give no travel to observe.
    while (controller.model.positions()[2] != 20000 && std::chrono::steady_clock::now() < stepped)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(controller.model.positions()[2], 20000);

    device->SetModeBit(SC_MODE_STREAMING, true);
    SCQueueItem home;
    home.kind = SC_ITEM_HOME;
    home.homeAxis = 2;
    ASSERT_TRUE(device->EnqueueCommand(&home));
    int completions = 0, seenOnTheWay = 0;
    // Starting at -1 keeps a timeout from passing for an arrival at 0.
    int32_t zAtCompletion = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (completions < 1 && std::chrono::steady_clock::now() < deadline) {
        device->Step();
        // Z is read once per pass, after the step and before the completions are taken, so the
        // stored value belongs to the pass that reported the item done.
        const int32_t z = controller.model.positions()[2];
        while (device->TakeCompletion()) ++completions;
        if (completions) zAtCompletion = z;
        // Positions strictly between the start and the switch are counted. With 20 ms between
        // passes, more than ten such samples mean at least 200 ms of travel.
        if (!completions && z > 0 && z < 20000) {
            ++seenOnTheWay;
            EXPECT_FALSE(w().IsAxisHomed(2)) << "homed at " << z;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(zAtCompletion, 0) << "the item ended before the axis reached its switch";
    EXPECT_GT(seenOnTheWay, 10) << "the axis did not move over time";
    EXPECT_TRUE(w().IsAxisHomed(2));
    device->SetModeBit(SC_MODE_STREAMING, false);
}

// The axis set-up reaches the controller's home registers through the
// broker, and the controller homes by them: Z homes upwards at 10 in/min,
// runs past its switch and backs off to it; the item completes only there.
TEST_F(BrokerSession, TheAxisSetUpDecidesHowTheControllerHomes) {
    AxisSetup setup;
    setup.homeNegative = false;
    setup.homeMode = 5;
    setup.homeSpeed = 10;  // in/min
    ASSERT_TRUE(w().ConfigureAxis(2, setup));
    EXPECT_EQ(controller.model.read_register(0, 16), 1) << "home direction of Z: positive";
    EXPECT_EQ(controller.model.read_register(0, 317), 5) << "home mode of Z";
    // 10 inches a minute is 254 mm/min, which is 2540000 in units of 0.0001 mm/min.
    EXPECT_EQ(controller.model.read_register(3, 302), 2540000) << "home speed of Z, 0.0001 mm/min";

    controller.model.write_register(1, 2, -20000);  // Z below its switch
    ASSERT_TRUE(platform::testing::eventually([&] { return controller.model.positions()[2] == -20000; }));
    device->SetModeBit(SC_MODE_STREAMING, true);
    SCQueueItem home;
    home.kind = SC_ITEM_HOME;
    home.homeAxis = 2;
    ASSERT_TRUE(device->EnqueueCommand(&home));
    int32_t highest = -20000, zAtCompletion = -1;
    bool completed = false;
    ASSERT_TRUE(platform::testing::eventually([&] {
        device->Step();
        const int32_t z = controller.model.positions()[2];
        // The greatest Z seen shows the overrun: above 1000 the axis has passed its switch at 0,
        // and kHomeOverrun bounds how far it may go.
        highest = std::max(highest, z);
        while (device->TakeCompletion()) completed = true;
        if (completed) zAtCompletion = z;
        return completed;
    }));
    EXPECT_EQ(zAtCompletion, 0);
    EXPECT_GT(highest, 1000) << "the search did not run past the switch";
    EXPECT_LE(highest, static_cast<int32_t>(hwsim::ControllerModel::kHomeOverrun));
    device->SetModeBit(SC_MODE_STREAMING, false);
}

// A reference return of an axis the controller does not have: the broker
// refuses the home command each time, and the run must stop saying so rather
// than wait for ever (a short refusal, drives still coming on, is ridden out).
TEST_F(BrokerSession, AHomeTheControllerKeepsRefusingStopsTheRunNamingTheAxis) {
    // Item axis 2 is the axis that homeAxis below calls 1.
    ASSERT_EQ(broker().WriteByte({2, 0, 0, 2}, 0), 0);  // Y not in use
    // The broker's threads read this clock too: only the test moves it.
    platform::ManualClock clock(platform::now_ms());
    // The manual clock starts at the present time, so threads already running see no jump when it
    // is swapped in.
    clock.drive_from_this_thread();
    platform::set_clock(&clock);
    device->SetModeBit(SC_MODE_STREAMING, true);
    SCQueueItem home;
    home.kind = SC_ITEM_HOME;
    home.homeAxis = 1;
    ASSERT_TRUE(device->EnqueueCommand(&home));
    std::string text;
    LogCapture log;
    // The values are steps that add up: the refusals fall at 0, 20 and 4920 ms, and the 100 ms
    // after the loop make 5020. The run must give up between the last two, about five seconds
    // after the first refusal.
    for (const uint64_t after : {0, 20, 4900}) {
        clock.advance(after);
        device->Step();
        EXPECT_EQ(device->TakeAlarms(), 0u) << "refused " << after << " ms: tried again";
    }
    EXPECT_FALSE(device->TakeInternalError(text));
    EXPECT_EQ(log.Count("SIEGAPI: HomeAxis returns"), 1) << "the same refusal is logged once\n" << log.All();
    clock.advance(100);
    device->Step();
    EXPECT_EQ(device->TakeAlarms(), static_cast<uint32_t>(SC_ALARM_INTERNAL));
    ASSERT_TRUE(device->TakeInternalError(text));
    EXPECT_NE(w().HomeStatus(), 0);
    EXPECT_EQ(text, "Internal error (" + std::to_string(w().HomeStatus()) +
                        "): the controller refuses to home the Y axis (it may not have it)");
    // The clock is a local of this test, while the broker's threads live on in the fixture's
    // device, so it has to be taken out of use before it goes.
    platform::set_clock(nullptr);
    device->SetModeBit(SC_MODE_STREAMING, false);
}

}  // namespace
}  // namespace networked
