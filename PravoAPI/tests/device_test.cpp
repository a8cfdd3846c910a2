/*
 * Opens stepper devices on simulated cards and checks which engine each card gets, how the device
 * passes on its errors and limits, and how closing ends the engine. Tests that need a special card
 * swap it in with set_cards before they create a device of their own, because Open looks at the
 * cards present at that moment. The others use the device, engine and card that the fixture has
 * ready.
 */
#include <gtest/gtest.h>

#include "PravoAPI/newcard/new_pci_stepper.h"

#include <vector>

#include "PravoAPI/tests/sim_card_fixture.h"

namespace pravo {
namespace {

using namespace pravo03;

// An old card whose revision registers (208-211) read a chosen value.
class RevisionCard : public hwsim::pravo::OldStepCard {
public:
    explicit RevisionCard(std::uint32_t revision) : revision_(revision) {}
    std::uint32_t read32(std::size_t offset) override {
        // Registers lie four bytes apart and each gives one byte of the revision, lowest first:
        // for 0x02000001, offset 832 (register 208) reads 0x01 and offset 844 (register 211) reads
        // 0x02.
        if (offset >= 4 * 208 && offset < 4 * 212) return (revision_ >> (8 * (offset / 4 - 208))) & 0xFF;
        return OldStepCard::read32(offset);
    }

private:
    std::uint32_t revision_;
};

// A window where nothing answers: every byte reads 0xFF.
class EmptySlot : public hwsim::pravo::RegisterWindow {
public:
    std::size_t length() const override { return 1024; }
    std::uint32_t read32(std::size_t) override { return 0xFF; }
    void write32(std::size_t, std::uint32_t) override {}
    void write8(std::size_t, std::uint8_t) override {}
};

class DeviceTest : public SimCardTest {};

TEST_F(DeviceTest, OldCardIsFoundByItsTimersAndAnswersItsPlatform) {
    StepCustomAction b;
    b.set_word(0, STEP_CMD_GET_PARM);
    b.set_word(1, SPARM_PLATFORM);
    // One block serves as request and reply: words 0 and 1 carry the question, and the answer is
    // written to word 2.
    ASSERT_TRUE(device_->ControlDevice(&b, 16, &b, 16));
    EXPECT_EQ(b.word(2), static_cast<std::uint32_t>(PLATFORM_PCI_00));
    EXPECT_EQ(device_->Open(0), 1);  // S_FALSE: already open, engine kept
    EXPECT_EQ(device_->getEngine(), engine_);
}

TEST_F(DeviceTest, RevisionDecidesTheGenerationBeforeTheProbe) {
    struct Case {
        std::shared_ptr<hwsim::pravo::RegisterWindow> card;
        HRESULT result;
    };
    const Case cases[] = {
        {std::make_shared<RevisionCard>(0x02000000), kOk},  // exactly 2.0: the probe decides
        {std::make_shared<RevisionCard>(0x02000001), kOk},  // a new card
        {std::make_shared<EmptySlot>(), kFail},
    };
    for (const Case& c : cases) {
        hwsim::pravo::set_cards({c.card});
        // Created inside the loop, so each device is gone before the next round replaces the
        // cards.
        std::unique_ptr<CStepDevice> device = CStepDevice::create();
        EXPECT_EQ(device->Open(0), c.result);
    }
    hwsim::pravo::set_cards({std::make_shared<RevisionCard>(0x02000001)});
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    ASSERT_EQ(device->Open(0), kOk);
    EXPECT_EQ(CStepper::getPlatformForHWRev(0x02000001), PLATFORM_PCI_03);
    EXPECT_NE(dynamic_cast<CNewPCIStepper*>(device->getEngine()), nullptr);
}

TEST_F(DeviceTest, AMissingInstanceReportsTheOpenError) {
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    // This is the Windows code for a file that was not found. After it the device stays usable but
    // closed: Close gives the success code 1, and register reads fail.
    EXPECT_EQ(device->Open(3), static_cast<HRESULT>(0x80070002u));
    EXPECT_EQ(device->Close(), 1);
    std::uint8_t value = 0;
    EXPECT_EQ(device->ReadByte(0, &value), kFail);
}

TEST_F(DeviceTest, MultiByteCountsAboveSixteenAreRefused) {
    // The buffer is larger than the 17 bytes asked for below, so the refusal comes from the count
    // limit and not from the array's size.
    std::uint8_t bytes[32] = {};
    EXPECT_EQ(device_->ReadMultiByte(0, 16, bytes), kOk);
    EXPECT_EQ(device_->ReadMultiByte(0, 0, bytes), kOk);
    EXPECT_EQ(device_->ReadMultiByte(0, 17, bytes), kInvalidArg);
    EXPECT_EQ(device_->WriteMultiByte(8, 17, bytes), kInvalidArg);
    const std::uint8_t spindle = 0x42;
    EXPECT_EQ(device_->WriteMultiByte(15, 1, &spindle), kOk);
    EXPECT_EQ(card_->port(15), 0x42);
}

TEST_F(DeviceTest, TheListHoldsSixteenDevices) {
    std::vector<std::unique_ptr<CStepDevice>> devices;
    while (CStepDevice::listedCount() < CStepDevice::kMaxDevices) devices.push_back(CStepDevice::create());
    EXPECT_EQ(CStepDevice::create(), nullptr);
    // Kept only as an address to look up. After pop_back it points to a destroyed device and must
    // not be dereferenced.
    CStepDevice* last = devices.back().get();
    devices.pop_back();
    EXPECT_FALSE(CStepDevice::isListed(last));
    // The freed place can be used again. This device is a temporary and leaves the list at the end
    // of the statement.
    EXPECT_NE(CStepDevice::create(), nullptr);
}

TEST_F(DeviceTest, CloseStopsARunningEngineFirst) {
    engine_->setDriverMode(3);
    EXPECT_TRUE(engine_->threadRunning());
    EXPECT_EQ(device_->Close(), kOk);  // would leave the thread on a deleted engine otherwise
    // From here engine_ points to an engine that no longer exists, so the test must not use it
    // again.
    EXPECT_EQ(device_->getEngine(), nullptr);
}

}  // namespace
}  // namespace pravo
