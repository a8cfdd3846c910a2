// The driver's device objects over simulated cards, and its own engine
// reached through device control as a client of the driver would.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Drivers/Pravo03/pravo03_driver.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"

namespace pravo03 {
namespace {

// A client of the driver: fills blocks and sends them as device control.
class Client {
public:
    explicit Client(std::shared_ptr<PCIStepDevice> device) : device_(std::move(device)) {}
    // The same bytes serve as request and answer, so a reply is read with block.word() after the
    // call. A block sent twice carries along whatever the first answer left in it.
    std::uint32_t send(StepCustomAction& block, std::uint32_t in, std::uint32_t out) {
        return device_->device_control(IOCTL_STEPPER_COMMAND, block.bytes, in, block.bytes, out, &information);
    }
    // For commands of which only the status matters: no room is given for an answer. The default
    // length of 8 covers the code and word1; a code without a parameter is sent with 4.
    std::uint32_t command(std::uint32_t code, std::uint32_t word1 = 0, std::uint32_t in = 8) {
        StepCustomAction block;
        block.set_word(0, code);
        block.set_word(1, word1);
        return send(block, in, 0);
    }
    // Reply length in bytes of the last send. Tests preset it to 9 where a refusal must be seen to
    // set it to 0.
    std::uint32_t information = 0;

private:
    std::shared_ptr<PCIStepDevice> device_;
};

// Lists two simulated cards so that unit 0 is first_ and unit 1 is second_. The tests keep both
// pointers to look at the registers without going through the driver. The list lies outside the
// fixture, so TearDown resets it, or the cards would stay listed for the next test.
class DeviceObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        first_ = std::make_shared<hwsim::pravo::OldStepCard>();
        second_ = std::make_shared<hwsim::pravo::OldStepCard>();
        hwsim::pravo::set_cards({first_, second_});
    }
    void TearDown() override { hwsim::pravo::reset_cards(); }

    // Drops the error code: a failed open shows only as a null pointer, so callers assert the
    // result before they use it.
    std::shared_ptr<PCIStepDevice> open(const std::string& path) {
        std::uint32_t error = 0;
        return open_device(path, &error);
    }

    std::shared_ptr<hwsim::pravo::OldStepCard> first_, second_;
};

// Units count from 0 in the order of the AddDevice calls, and the unit number ends each name, so
// the second card is Pravo03 followed by 1. The lookup takes a name with or without the device
// prefix and ignores case; a unit that was not added gives null.
TEST_F(DeviceObjectsTest, EachCardGetsTheNextUnitWithItsNames) {
    PCIStep driver;
    ASSERT_EQ(driver.DriverEntry(), STATUS_SUCCESS);
    ASSERT_EQ(driver.AddDevice(hwsim::pravo::card_ranges(0)), STATUS_SUCCESS);
    ASSERT_EQ(driver.AddDevice(hwsim::pravo::card_ranges(1)), STATUS_SUCCESS);
    ASSERT_EQ(driver.unit_count(), 2u);
    const auto second = driver.device(1);
    EXPECT_EQ(second->device_name(), "\\Device\\Pravo031");
    EXPECT_EQ(second->symbolic_links()[0], "Pravo031");
    EXPECT_EQ(second->symbolic_links()[1], "PCIStep1");
    EXPECT_EQ(driver.find("\\\\.\\Pravo031"), second);
    EXPECT_EQ(driver.find("pcistep1"), second);
    EXPECT_EQ(driver.find("Pravo032"), nullptr);

    // Opened as the stepper API opens it, unit 1 is the second card.
    auto device = open("\\\\.\\Pravo031");
    ASSERT_TRUE(device);
    StepCustomAction block;
    block.set_word(0, STEP_CMD_WRITE_REGISTER);
    // A raw register command takes a byte offset and the registers lie four bytes apart, so offset
    // 4 * 8 = 32 is what the card shows as port(8).
    block.set_word(1, 4 * 8);  // port B
    block.set_word(2, 0x5A);
    Client(device).send(block, 12, 12);
    EXPECT_EQ(second_->port(8), 0x5A);
    // The first card is checked too, because it would hold the value if the path had led to unit
    // 0.
    EXPECT_NE(first_->port(8), 0x5A);
}

TEST_F(DeviceObjectsTest, AStartWithARangeThatCannotBeMappedMapsNothing) {
    PCIStepDevice device(0);
    CardRanges ranges = hwsim::pravo::card_ranges(0);
    // One missing range must fail the whole start. The window then stays unmapped, so the byte
    // read and the raw read below are both refused.
    ranges[3].reset();
    EXPECT_NE(device.OnStartDevice(ranges), STATUS_SUCCESS);
    EXPECT_FALSE(device.started());
    // The device is opened all the same, so that the refusals below come from the failed start and
    // not from a device that nobody opened.
    device.Create();
    StepCustomAction block;
    block.set_word(0, STEP_CMD_READ_BYTE);
    std::uint32_t information = 9;
    EXPECT_EQ(device.device_control(IOCTL_STEPPER_COMMAND, block.bytes, 12, block.bytes, 12, &information),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(information, 0u);
    block.set_word(0, STEP_CMD_READ_REGISTER);
    EXPECT_EQ(device.device_control(IOCTL_STEPPER_COMMAND, block.bytes, 12, block.bytes, 12, &information),
              STATUS_INVALID_PARAMETER);
}

// An opened device that is not started, and one stopped again, refuse every
// request; the card's platform is probed only once the window is mapped.
TEST_F(DeviceObjectsTest, NothingIsServedWhileTheWindowIsUnmapped) {
    PCIStepDevice device(0);
    device.Create();
    // The device lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // device is declared first and therefore outlives the client.
    Client client(std::shared_ptr<PCIStepDevice>(&device, [](PCIStepDevice*) {}));
    struct Case {
        std::uint32_t code, word1, in, out;
    };
    // Both writes aim at the same register, index 15 for the byte command and byte offset 60 = 15
    // * 4 for the raw one, so a single look at port(15) after the start covers them.
    const Case cases[] = {
        {STEP_CMD_GET_PARM, 1, 8, 16},  // platform: a probe of unmapped registers would be kept
        {STEP_CMD_GET_PARM, 2, 8, 16},         {STEP_CMD_NOP, 0, 4, 0},
        {STEP_CMD_GET_DRIVER_MODE, 0, 4, 8},   {STEP_CMD_WRITE_BYTE, 15, 12, 0},
        {STEP_CMD_WRITE_REGISTER, 60, 12, 12},
    };
    // Used before the start and again after the stop, so that both states are held to the same
    // result: an error status and no reply bytes.
    const auto refuse_all = [&](const char* when) {
        for (const Case& c : cases) {
            StepCustomAction block;
            block.set_word(0, c.code);
            block.set_word(1, c.word1);
            // The value the two write commands would store; finding it in register 15 later would
            // mean that a refused write had reached the card.
            block.set_word(2, 0xAB);
            client.information = 9;
            EXPECT_EQ(client.send(block, c.in, c.out), STATUS_INVALID_PARAMETER) << when << " code " << c.code;
            EXPECT_EQ(client.information, 0u) << when << " code " << c.code;
        }
    };
    refuse_all("before the start");
    ASSERT_EQ(device.OnStartDevice(hwsim::pravo::card_ranges(0)), STATUS_SUCCESS);
    EXPECT_NE(first_->port(15), 0xAB) << "no register was written";
    StepCustomAction block;
    // Parameter 1 was already asked for while the window was unmapped. The right answer now shows
    // that the refused request left no platform behind.
    block.set_word(0, STEP_CMD_GET_PARM);
    block.set_word(1, 1);
    ASSERT_EQ(client.send(block, 8, 16), STATUS_SUCCESS);
    EXPECT_EQ(block.word(2), 1u) << "the old card, probed on the mapped window";
    device.OnStopDevice();
    refuse_all("after the stop");
}

TEST_F(DeviceObjectsTest, RawRegisterCommandsStayInsideRangeTwo) {
    auto device = open("Pravo030");
    ASSERT_TRUE(device);
    Client client(device);
    struct Case {
        std::uint32_t code, offset;
        bool ok;
    };
    // The window is 1024 bytes long, so 1020 is the last offset at which four bytes fit. 1022 is
    // unaligned and runs over the end. 0xFFFFFFFC + 4 wraps to 0 in 32 bits, so a bounds check
    // that added before comparing would let it pass.
    const Case cases[] = {
        {STEP_CMD_WRITE_REGISTER, 1020, true},       {STEP_CMD_READ_REGISTER, 1020, true},
        {STEP_CMD_READ_REGISTER, 1024, false},       {STEP_CMD_WRITE_REGISTER, 1022, false},
        {STEP_CMD_READ_REGISTER, 0xFFFFFFFC, false},
    };
    for (const Case& c : cases) {
        StepCustomAction block;
        for (auto& b : block.bytes) b = 0xEE;  // what lies after byte 11 is never answered
        block.set_word(0, c.code);
        block.set_word(1, c.offset);
        block.set_word(2, 0x0000A5);
        // The output buffer has room for 16 bytes, four more than the reply, so information has to
        // report the 12 bytes answered and not the size of the buffer.
        const std::uint32_t status = client.send(block, 12, 16);
        EXPECT_EQ(status == STATUS_SUCCESS, c.ok) << c.code << " at " << c.offset;
        EXPECT_EQ(client.information, c.ok ? 12u : 0u) << c.code << " at " << c.offset;
    }
}

TEST_F(DeviceObjectsTest, TheEngineServesItsCodesAndRefusesTheRest) {
    auto device = open("Pravo030");
    ASSERT_TRUE(device);
    Client client(device);
    // Here reply is the expected information: the full answer length for a served code and 0 for a
    // refused one.
    struct Case {
        std::uint32_t code, word1, in, out;
        std::uint32_t status, reply;
    };
    // The served rows offer exactly the room their answer needs. GET_DRIVER_MODE appears twice,
    // served with 8 bytes of room and refused with 4, which pins the limit down from both sides.
    const Case cases[] = {
        {STEP_CMD_GET_PARM, 1, 8, 16, STATUS_SUCCESS, 16},  // platform
        {STEP_CMD_GET_INPUT_ACTIVE_HIGH, 0, 4, 8, STATUS_SUCCESS, 8},
        {STEP_CMD_GET_OUTPUT_ACTIVE_HIGH, 0, 4, 8, STATUS_SUCCESS, 8},
        {STEP_CMD_GET_DRIVER_MODE, 0, 4, 8, STATUS_SUCCESS, 8},
        {STEP_CMD_GET_AXIS_POSITIONS, 3, 8, 32, STATUS_SUCCESS, 32},
        {STEP_CMD_NOP, 0, 4, 0, STATUS_SUCCESS, 0},
        {STEP_CMD_GET_INPUTS, 0, 4, 12, STATUS_SUCCESS, 12},
        {STEP_CMD_GET_AXIS_STATUS, 5, 8, 12, STATUS_INVALID_PARAMETER, 0},  // no such axis enabled
        {STEP_CMD_RESET_AXIS_POSITIONS, 1, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {37, 0, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {STEP_CMD_GET_FEEDRATE_OVERRIDE, 0, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {STEP_CMD_GET_FEEDHOLD, 0, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {6, 0, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {STEP_CMD_SET_MICRO_STEPS, 0, 8, 8, STATUS_INVALID_PARAMETER, 0},
        {STEP_CMD_GET_DRIVER_MODE, 0, 4, 4, STATUS_INVALID_PARAMETER, 0},  // answer does not fit
    };
    for (const Case& c : cases) {
        StepCustomAction block;
        block.set_word(0, c.code);
        block.set_word(1, c.word1);
        EXPECT_EQ(client.send(block, c.in, c.out), c.status) << "code " << c.code;
        EXPECT_EQ(client.information, c.reply) << "code " << c.code;
        if (c.code == STEP_CMD_GET_PARM) {
            EXPECT_EQ(block.word(2), 1u) << "the probe finds the old card";
        }
    }
    StepCustomAction block;
    // This command is served in the table above, so the refusal here is due to the control code
    // 0x222004 alone.
    block.set_word(0, STEP_CMD_GET_DRIVER_MODE);
    std::uint32_t information = 5;
    EXPECT_EQ(device->device_control(0x222004, block.bytes, 8, block.bytes, 8, &information), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(information, 0u);
}

// The driver's engine has no homing, delay or version parameters: it knows
// the platform, the resource counts, the last completed id and idle.
TEST_F(DeviceObjectsTest, TheEngineKnowsOnlyItsOwnParameters) {
    auto device = open("Pravo030");
    ASSERT_TRUE(device);
    Client client(device);
    struct Case {
        std::uint32_t parm;
        bool get_ok, set_ok;
    };
    // Getting and setting are judged separately: 100 and 101 can be read but not set, while 1 and
    // 6 allow both.
    const Case cases[] = {
        {1, true, true},    {6, true, true},    {7, false, false},  {10, false, false},
        {50, false, false}, {100, true, false}, {101, true, false}, {102, false, false},
    };
    for (const Case& c : cases) {
        StepCustomAction block;
        block.set_word(0, STEP_CMD_GET_PARM);
        block.set_word(1, c.parm);
        EXPECT_EQ(client.send(block, 8, 16) == STATUS_SUCCESS, c.get_ok) << "get " << c.parm;
        // Only the code is replaced, so the set sends back the bytes the get left, including an
        // answered value in word 2. For 1 and 6 the test thus stores the value it has just read.
        block.set_word(0, STEP_CMD_SET_PARM);
        EXPECT_EQ(client.send(block, 16, 0) == STATUS_SUCCESS, c.set_ok) << "set " << c.parm;
    }
}

// Starting the device maps the window but makes no engine, so even a NOP is refused until the
// first Create. A Close followed by another Create must give the same engine pointer, which means
// that the engine's state outlives the handle that was closed.
TEST_F(DeviceObjectsTest, OnlyTheFirstOpenCreatesTheEngine) {
    PCIStepDevice device(0);
    ASSERT_EQ(device.OnStartDevice(hwsim::pravo::card_ranges(0)), STATUS_SUCCESS);
    Client client(std::shared_ptr<PCIStepDevice>(&device, [](PCIStepDevice*) {}));
    EXPECT_EQ(client.command(STEP_CMD_NOP, 0, 4), STATUS_INVALID_PARAMETER) << "no engine before the first open";
    device.Create();
    DriverEngine* engine = device.engine();
    ASSERT_NE(engine, nullptr);
    device.Close();
    device.Create();
    EXPECT_EQ(device.engine(), engine);
    EXPECT_EQ(client.command(STEP_CMD_NOP, 0, 4), STATUS_SUCCESS);
}

// Polls up to 400 times at 10 ms, so it gives up after about 4 seconds. The condition is tested
// once more at the end, so one that comes true during the last sleep still counts. It may be
// called many times and must bear repeating.
template <class Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The first card's device opened and its engine in run mode.
class RunModeTest : public DeviceObjectsTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the open below finds its card in the list made
        // there.
        DeviceObjectsTest::SetUp();
        device = open("Pravo030");
        ASSERT_TRUE(device);
        client = std::make_unique<Client>(device);
        ASSERT_EQ(client->command(STEP_CMD_SET_DRIVER_MODE, 3), STATUS_SUCCESS);
    }
    void TearDown() override {
        // TearDown also runs when an assertion ended SetUp early, and the client is still null if
        // the open failed. Run mode is left before the base class resets the cards, so the engine
        // is out of it while its card is still listed.
        if (client) {
            EXPECT_EQ(client->command(STEP_CMD_SET_DRIVER_MODE, 0), STATUS_SUCCESS);
        }
        DeviceObjectsTest::TearDown();
    }
    std::shared_ptr<PCIStepDevice> device;
    std::unique_ptr<Client> client;
};

TEST_F(RunModeTest, StopStopHoldsARunningMoveWhichStaysCurrent) {
    Client& client = *this->client;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_ENABLE_AXIS);
    // A flag of one byte at byte 8, where word 2 begins.
    block.bytes[8] = 1;
    ASSERT_EQ(client.send(block, 12, 0), STATUS_SUCCESS);
    block = {};
    block.set_word(0, STEP_CMD_CONFIGURE_AXIS);  // the driver's 52-byte form
    // set_real takes a byte offset while set_word takes a word index: word 5 begins at byte 5 * 4
    // = 20, and the next real follows at byte 24.
    block.set_real(8, 100);                      // steps per unit
    block.set_word(5, 100000);                   // maximum travel in steps
    block.set_real(24, 100);                     // maximum feed
    ASSERT_EQ(client.send(block, 52, 0), STATUS_SUCCESS);
    block = {};
    block.set_word(0, STEP_CMD_BUFFER_LINEAR);
    block.set_word(1, 7);
    block.set_word(2, 0x01);
    // 500 units at 100 steps per unit make 50000 steps, which is within the travel of 100000. A
    // held position below 50000 therefore proves that the move was cut short.
    block.set_real(12, 500);
    block.set_real(76, 50);
    ASSERT_EQ(client.send(block, 88, 0), STATUS_SUCCESS);
    DriverEngine* engine = device->engine();
    // Waiting for the first step makes sure that the stop meets a move under way and not one still
    // waiting in the queue.
    ASSERT_TRUE(WaitFor([&] { return first_->motor_position(0) > 0; })) << "the move runs";
    EXPECT_EQ(engine->state_name(), "Running");

    EXPECT_EQ(client.command(STEP_CMD_STOP, 0), STATUS_SUCCESS);  // STOP_STOP
    EXPECT_TRUE(WaitFor([&] { return engine->state_name() == "Feedhold Paused"; })) << engine->state_name();
    EXPECT_TRUE(engine->command_current()) << "the move stays current, to be resumed";
    // Read only once the pause is reported, since steps may still come until then; a position
    // taken earlier could make the comparison below fail.
    const auto held = first_->motor_position(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(first_->motor_position(0), held) << "no steps while held";
    EXPECT_LT(held, 50000);

    block = {};
    block.set_word(0, STEP_CMD_GET_PARM);
    block.set_word(1, 101);  // is idle: no, the move is still queued
    ASSERT_EQ(client.send(block, 8, 16), STATUS_SUCCESS);
    EXPECT_EQ(block.word(2), 0u);
}

TEST_F(RunModeTest, OutputsReadBackFromThePortsAndModeChangesSwitchTheMotorsOff) {
    Client& client = *this->client;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_SET_OUTPUT);
    block.set_word(1, 5);  // the motor power output, port B 0x02
    block.bytes[8] = 1;
    ASSERT_EQ(client.send(block, 12, 0), STATUS_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return (first_->port(8) & 0x02) != 0; })) << "applied at the engine's next step";
    // The answer is a bit mask in word 2, so output 5 alone reads as 1 << 5 = 0x20. Each poll
    // builds a fresh block, because the answer is written over the request.
    ASSERT_TRUE(WaitFor([&] {
        StepCustomAction read;
        read.set_word(0, STEP_CMD_GET_OUTPUTS);
        return client.send(read, 4, 12) == STATUS_SUCCESS && read.word(2) == 0x20u;
    })) << "output 5 alone is on";
    // No emergency stop was seen, and still the motors go off with the mode.
    ASSERT_EQ(client.command(STEP_CMD_SET_DRIVER_MODE, 1), STATUS_SUCCESS);
    // No WaitFor here, unlike after SET_OUTPUT: the motor output must already be off when the mode
    // command returns.
    EXPECT_EQ(first_->port(8) & 0x02, 0);
    EXPECT_EQ(first_->port(12), 0) << "leaving run mode clears port A";
}

}  // namespace
}  // namespace pravo03
