/*
 * Sends commands to one simulated card through device control and checks what reaches its
 * registers, how long the replies are and which requests are refused. The fixture lists the card
 * and opens it as unit 0. The command tests fill a block, send it, and then compare the card's
 * ports or the bytes of the answer. A refusal must report a length of 0, so the refusal test
 * presets another value to see it change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Drivers/Pravo03/pravo03_driver.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"

namespace pravo03 {
namespace {

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        card_ = std::make_shared<hwsim::pravo::OldStepCard>();
        hwsim::pravo::set_cards({card_});
        std::uint32_t error = 0;
        device_ = open_device("\\\\.\\Pravo030", &error);
        ASSERT_TRUE(device_);
    }
    void TearDown() override { hwsim::pravo::reset_cards(); }

    // The block is request and answer in one; the last argument is there for trying a foreign
    // control code.
    std::uint32_t send(StepCustomAction& block, std::uint32_t in, std::uint32_t out, std::uint32_t* info,
                       std::uint32_t code = IOCTL_STEPPER_COMMAND) {
        return device_->device_control(code, block.bytes, in, block.bytes, out, info);
    }

    std::shared_ptr<hwsim::pravo::OldStepCard> card_;
    std::shared_ptr<PCIStepDevice> device_;
};

TEST_F(DriverTest, LinksAndInterfacePathsOpenListedCardsOnly) {
    std::uint32_t error = 0;
    EXPECT_TRUE(open_device("Pravo030", &error));
    EXPECT_TRUE(open_device(hwsim::pravo::interface_path(0), &error));
    // Only one card is listed, so unit 1 does not exist: the open gives null and sets the error.
    EXPECT_FALSE(open_device("\\\\.\\Pravo031", &error));
    EXPECT_EQ(error, 2u);
    EXPECT_FALSE(open_device("", &error));
}

TEST_F(DriverTest, ByteCommandsReachRegistersAtFourByteSpacing) {
    StepCustomAction block;
    block.set_word(0, STEP_CMD_WRITE_BYTE);
    block.set_word(1, 15);
    // Wider than a byte on purpose: only the low byte 0xAB may arrive in the register.
    block.set_word(2, 0x1AB);
    std::uint32_t info = 99;
    ASSERT_EQ(send(block, 12, 12, &info), STATUS_SUCCESS);
    // A byte write has no answer, so the length drops from 99 to 0 although room for 12 bytes was
    // offered.
    EXPECT_EQ(info, 0u);
    EXPECT_EQ(card_->port(15), 0xAB);

    block.set_word(0, STEP_CMD_READ_REGISTER);
    block.set_word(1, 60);  // register 15 at byte 60
    ASSERT_EQ(send(block, 8, 12, &info), STATUS_SUCCESS);
    EXPECT_EQ(info, 12u);
    EXPECT_EQ(block.word(2), 0xABu);
}

TEST_F(DriverTest, MultiByteReadAnswersTwelvePlusCount) {
    // Registers 8 and 10 get different values, so bytes 12 and 14 of the answer show that the data
    // starts after the 12-byte header and takes one byte per register.
    card_->write_register(8, 0x11);
    card_->write_register(10, 0x22);
    StepCustomAction block;
    block.set_word(0, STEP_CMD_READ_MULTI_BYTE);
    block.set_word(1, 8);
    block.set_word(2, 3);
    std::uint32_t info = 0;
    ASSERT_EQ(send(block, 28, 28, &info), STATUS_SUCCESS);
    EXPECT_EQ(info, 15u);
    EXPECT_EQ(block.bytes[12], 0x11);
    EXPECT_EQ(block.bytes[14], 0x22);

    // A count of 0 is valid and is answered with the header alone, 12 + 0 bytes.
    block.set_word(2, 0);
    ASSERT_EQ(send(block, 28, 28, &info), STATUS_SUCCESS);
    EXPECT_EQ(info, 12u);
}

// A buffer longer than any block is no reason to refuse: the answer is the
// command's reply, and nothing past it is written.
TEST_F(DriverTest, BuffersLongerThanTheBlockAreServed) {
    card_->write_register(8, 0x5C);
    struct Case {
        std::uint32_t in, out;
    };
    for (const Case& c : {Case{8, 256}, Case{256, 256}, Case{137, 12}, Case{4096, 4096}}) {
        // One buffer serves both directions, so it takes the larger length. The 0xEE filler makes
        // a write to byte 12, the first one past the reply, visible.
        std::vector<std::uint8_t> buffer(std::max(c.in, c.out), 0xEE);
        StepCustomAction block;
        block.set_word(0, STEP_CMD_READ_BYTE);
        block.set_word(1, 8);
        // Only the code and the index are real; the rest of a long request is filler and must not
        // matter.
        std::memcpy(buffer.data(), block.bytes, 8);
        std::uint32_t info = 0;
        ASSERT_EQ(device_->device_control(IOCTL_STEPPER_COMMAND, buffer.data(), c.in, buffer.data(), c.out, &info),
                  STATUS_SUCCESS)
            << c.in << "/" << c.out;
        EXPECT_EQ(info, 12u) << c.in << "/" << c.out;
        EXPECT_EQ(buffer[8], 0x5C) << c.in << "/" << c.out;
        EXPECT_EQ(buffer[12], 0xEE) << "past the reply, " << c.in << "/" << c.out;
    }
}

TEST_F(DriverTest, RefusesWhatItCannotServe) {
    struct Case {
        const char* what;
        std::uint32_t code, command, index, count, in, out;
    };
    // Eight registers from 250 would end at 258, past the 256 of the window. Sixteen data bytes
    // need a request of 12 + 16 = 28 bytes, and only 20 are sent. Raw offset 2 is not a multiple
    // of 4.
    const Case cases[] = {
        {"other control code", 0x222004, STEP_CMD_READ_BYTE, 0, 0, 12, 12},
        {"unknown parameter", IOCTL_STEPPER_COMMAND, STEP_CMD_GET_PARM, 0, 0, 16, 16},
        {"index beyond window", IOCTL_STEPPER_COMMAND, STEP_CMD_READ_BYTE, 256, 0, 12, 12},
        {"run past window", IOCTL_STEPPER_COMMAND, STEP_CMD_READ_MULTI_BYTE, 250, 8, 28, 28},
        {"answer buffer short", IOCTL_STEPPER_COMMAND, STEP_CMD_READ_BYTE, 0, 0, 12, 8},
        {"request short", IOCTL_STEPPER_COMMAND, STEP_CMD_WRITE_MULTI_BYTE, 0, 16, 20, 28},
        {"raw offset unaligned", IOCTL_STEPPER_COMMAND, STEP_CMD_READ_REGISTER, 2, 0, 12, 12},
    };
    for (const Case& c : cases) {
        StepCustomAction block;
        block.set_word(0, c.command);
        block.set_word(1, c.index);
        block.set_word(2, c.count);
        std::uint32_t info = 77;
        EXPECT_EQ(send(block, c.in, c.out, &info, c.code), STATUS_INVALID_PARAMETER) << c.what;
        EXPECT_EQ(info, 0u) << c.what;
    }
}

}  // namespace
}  // namespace pravo03
