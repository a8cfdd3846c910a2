/*
 * Tests the CPravo object as its callers see it: result codes, output values, settings that read
 * back, variant conversion and calls by dispatch id or name. Calls go through the object to an
 * engine it opens itself on the simulated card. A result code and its output are checked together,
 * because a refused call still stores a defined value. Connect and Disconnect bracket the object's
 * use of the device, and the last tests cover calls made while or after the connection goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "PravoAPI/server/pravo_object.h"
#include "PravoAPI/tests/sim_card_fixture.h"

namespace pravo {
namespace {

using platform::com::S_FALSE;
using platform::com::S_OK;
using platform::com::Variant;
using platform::com::VariantArray;

const ComResult kE_FAIL = platform::com::make_hresult(0x80004005u);
const ComResult kE_INVALIDARG = platform::com::make_hresult(0x80070057u);

TEST(PravoNotConnectedTest, MembersRefuseAndStoreTheirFailureValues) {
    auto p = std::make_shared<CPravo>();
    // Most outputs start with a value other than the expected one, so a member that returns
    // without storing anything is caught. An object with no connection reports itself idle.
    VARIANT_BOOL flag = 7;
    EXPECT_EQ(p->get_Idle(&flag), kNotConnected);
    EXPECT_EQ(flag, VARIANT_TRUE);
    std::int32_t mode = 0;
    EXPECT_EQ(p->get_DriverMode(&mode), kNotConnected);
    EXPECT_EQ(mode, -1);
    std::uint32_t count = 9;
    EXPECT_EQ(p->get_NumAxes(&count), kNotConnected);
    EXPECT_EQ(count, 0u);
    double positions[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // The first argument is a count, not a mask: 3 clears slots 0 to 2 and leaves slot 3 at 1.0.
    EXPECT_EQ(p->getAxisPositions(3, positions), kNotConnected);
    EXPECT_EQ(positions[2], 0.0);
    EXPECT_EQ(positions[3], 1.0);
    std::uint8_t byte = 0;
    EXPECT_EQ(p->ReadByte(READBYTE_MAGIC_ADDRESS, &byte), kNotConnected);
    std::uint32_t axes = 5;
    double dist[8], feed[8];
    EXPECT_EQ(p->getBacklash(&axes, dist, feed), kNotConnected);
    EXPECT_EQ(axes, 0u);
    EXPECT_EQ(p->get_Connected(&flag), S_FALSE);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(p->Disconnect(), S_FALSE);
    std::int32_t magic = 0;
    // The magic number can be asked for without a connection, unlike ReadByte above.
    EXPECT_EQ(p->getMagicNumber(&magic), S_OK);
    EXPECT_EQ(magic, READBYTE_MAGIC_VALUE);
}

class PravoTest : public SimCardTest {
protected:
    void SetUp() override {
        SimCardTest::SetUp();
        // The fixture's engine_ came from this device, so tests of this class must work through
        // pravo_ and not use that pointer.
        device_.reset();  // the object opens its own
        ASSERT_EQ(pravo_->Connect(0), S_OK);
        // Connecting writes to the card too; the log is cleared again so that it holds only the
        // test's own writes.
        card_->clear_write_log();
    }
    std::shared_ptr<CPravo> pravo_ = std::make_shared<CPravo>();
};

TEST_F(PravoTest, ConnectsTheSimulatedOldCard) {
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(pravo_->get_Connected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    std::int32_t kind = 0;
    std::uint32_t axes = 0;
    pravo_->get_Platform(&kind);
    pravo_->get_NumAxes(&axes);
    EXPECT_EQ(kind, PLATFORM_PCI_00);
    EXPECT_EQ(axes, 3u);
    std::uint8_t magic = 0;
    EXPECT_EQ(pravo_->ReadByte(READBYTE_MAGIC_ADDRESS, &magic), S_OK);
    EXPECT_EQ(magic, READBYTE_MAGIC_VALUE);
    // The new instance number is ignored while a connection stands, so the instance read below is
    // still 0.
    EXPECT_EQ(pravo_->Connect(4), S_OK);  // connected already: nothing happens
    std::int32_t instance = -1;
    pravo_->get_DeviceInstance(&instance);
    EXPECT_EQ(instance, 0);
}

TEST_F(PravoTest, AFailedOpenStillAnswersConnectWithSuccess) {
    auto other = std::make_shared<CPravo>();
    // Success here does not mean a card was opened; a caller has to ask get_Connected.
    EXPECT_EQ(other->Connect(5), S_OK);
    VARIANT_BOOL connected = VARIANT_TRUE;
    other->get_Connected(&connected);
    EXPECT_EQ(connected, VARIANT_FALSE);
}

TEST_F(PravoTest, ArgumentChecksAndFailedTransfers) {
    double pos = 3;
    // Axis numbers run from 0 to 7. A refused number still stores 0.0 in the output, so the caller
    // never keeps its old value.
    EXPECT_EQ(pravo_->getAxisPosition(8, &pos), kE_INVALIDARG);
    EXPECT_EQ(pos, 0.0);
    double positions[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(pravo_->getAxisPositions(8, positions), kE_INVALIDARG);
    for (double v : positions) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(pravo_->setAxisInputs(1, 2, 3, 4), kE_FAIL);  // axis not enabled
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(pravo_->get_AxisEnabled(1, &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    EXPECT_EQ(pravo_->put_AxisEnabled(1, VARIANT_TRUE), S_OK);
    EXPECT_EQ(pravo_->get_AxisEnabled(1, &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    // The same call as the one refused above; enabling axis 1 is the only difference.
    EXPECT_EQ(pravo_->setAxisInputs(1, 2, 3, 4), S_OK);
    std::int32_t mode = 0;
    EXPECT_EQ(pravo_->get_DriverMode(&mode), S_OK);
    // Here -1 comes with S_OK and means that no mode has been set; without a connection the value
    // is the same but the code is kNotConnected.
    EXPECT_EQ(mode, -1);
}

TEST_F(PravoTest, SettingsRoundTripThroughTheirBlocks) {
    pravo_->setSystemParm4(SPARM_MOTOR_ENABLE_DELAY, 125);
    std::uint32_t delay = 0;
    pravo_->getSystemParm4(SPARM_MOTOR_ENABLE_DELAY, &delay);
    EXPECT_EQ(delay, 125u);
    std::uint64_t version = 0;
    pravo_->getSystemParm8(SPARM_API_VERSION, &version);
    EXPECT_EQ(version, kApiVersion);
    pravo_->put_ActiveHighInputs(0xF0F0);
    std::uint64_t mask = 0;
    pravo_->get_ActiveHighInputs(&mask);
    EXPECT_EQ(mask, 0xF0F0u);
    pravo_->put_AxisEnabled(0, VARIANT_TRUE);  // backlash is kept for enabled axes only
    pravo_->put_AxisEnabled(2, VARIANT_TRUE);
    // Mask 0x05 selects axes 0 and 2. The distances are exact binary fractions, so they can be
    // compared for equality after the round trip.
    const double dist[8] = {0.5, 0, 0.25};
    const double feed[8] = {2, 0, 3};
    pravo_->setBacklashX(0x05, dist, feed);
    std::uint32_t axes = 0;
    double gotDist[8] = {}, gotFeed[8] = {};
    pravo_->getBacklash(&axes, gotDist, gotFeed);
    EXPECT_EQ(axes, 0x05u);
    EXPECT_EQ(gotDist[2], 0.25);
    EXPECT_EQ(gotFeed[0], 2.0);
    pravo_->put_Feedhold(VARIANT_TRUE);
    VARIANT_BOOL hold = VARIANT_FALSE;
    pravo_->get_Feedhold(&hold);
    EXPECT_EQ(hold, VARIANT_TRUE);
}

TEST_F(PravoTest, SetOutputDrivesTheCardPort) {
    EXPECT_EQ(pravo_->setOutput(4, VARIANT_TRUE), S_OK);
    EXPECT_EQ(card_->port(10) & 0x10, 0x10);
}

TEST_F(PravoTest, VariantPositionsConvertOnlyTheAxesAsked) {
    double slots[8];
    const Variant byValue(VariantArray{1.5, "not a number", 3.5});
    // Element 1 is text, but mask 0x05 does not ask for it: its slot becomes 0.0 and the call
    // succeeds. Mask 0x02 asks for it and is refused below.
    EXPECT_EQ(slotsFromVariant(byValue, 0x05, slots), S_OK);
    EXPECT_EQ(slots[0], 1.5);
    EXPECT_EQ(slots[1], 0.0);
    EXPECT_EQ(slots[2], 3.5);
    Variant held(VariantArray{1.0, 2.0});
    // A variant that refers to another is followed to the array it points at, as script callers
    // often pass arrays by reference.
    EXPECT_EQ(slotsFromVariant(Variant::ref(held), 0x03, slots), S_OK);
    EXPECT_EQ(slots[1], 2.0);
    EXPECT_EQ(slotsFromVariant(Variant(VariantArray{1.0}), 0x05, slots), S_OK);  // element 2 missing: 0.0
    EXPECT_EQ(slots[2], 0.0);
    EXPECT_EQ(slotsFromVariant(Variant(2.0), 0x01, slots), kE_INVALIDARG);
    EXPECT_EQ(slotsFromVariant(byValue, 0x02, slots), kE_INVALIDARG);

    pravo_->put_AxisEnabled(0, VARIANT_TRUE);
    // A single number is no array, even for one axis. The refusal comes before anything is queued,
    // which the idle flag confirms.
    EXPECT_EQ(pravo_->bufferLinear(1, 0x01, 1.0, 0, Variant(2.0)), kE_INVALIDARG);
    VARIANT_BOOL idle = VARIANT_FALSE;
    pravo_->get_Idle(&idle);
    EXPECT_EQ(idle, VARIANT_TRUE);  // nothing was sent
    EXPECT_EQ(pravo_->bufferLinear(1, 0x01, 1.0, 0, Variant::ref(held)), S_OK);
    pravo_->get_Idle(&idle);
    EXPECT_EQ(idle, VARIANT_FALSE);
}

TEST_F(PravoTest, MembersAnswerByDispatchIdAndName) {
    platform::com::DispId id = 0;
    // Names are matched without regard to case.
    ASSERT_EQ(pravo_->id_of_name("getmagicnumber", &id), S_OK);
    EXPECT_EQ(id, 48);
    Variant result;
    ASSERT_EQ(platform::com::invoke_by_name(*pravo_, "NumAxes", platform::com::kPropertyGet, {}, &result), S_OK);
    EXPECT_EQ(result.as<std::uint32_t>(), 3u);
    Variant positions;
    const Variant args[] = {Variant(std::uint32_t{2}), Variant::ref(positions)};
    pravo_->put_AxisEnabled(0, VARIANT_TRUE);
    pravo_->put_AxisEnabled(1, VARIANT_TRUE);
    ASSERT_EQ(pravo_->invoke(20, platform::com::kMethod, args, nullptr), S_OK);
    ASSERT_NE(positions.get_if<VariantArray>(), nullptr);
    // The array has all 8 slots although the argument was 2.
    EXPECT_EQ(positions.get_if<VariantArray>()->size(), 8u);
}

TEST_F(PravoTest, CallsOnOtherThreadsSurviveDisconnect) {
    std::atomic<bool> done{false};
    std::thread caller([&] {
        while (!done) {
            std::uint32_t axes = 0;
            const ComResult hr = pravo_->get_NumAxes(&axes);
            // Only two outcomes are allowed during a reconnect: the full answer of 3 axes, or
            // kNotConnected. Success with another count would mean the call saw a device half
            // gone.
            EXPECT_TRUE(hr == S_OK ? axes == 3 : hr == kNotConnected);
        }
    });
    for (int i = 0; i < 20; ++i) {
        pravo_->Disconnect();
        pravo_->Connect(0);
    }
    // The caller uses pravo_ until it sees this flag, so it is stopped and joined before the
    // fixture is torn down.
    done = true;
    caller.join();
}

TEST_F(PravoTest, DisconnectTwiceSaysSoTheSecondTime) {
    EXPECT_EQ(pravo_->Disconnect(), S_OK);
    // S_FALSE is a success code in COM, so a test for failure alone does not tell the second call
    // from the first.
    EXPECT_EQ(pravo_->Disconnect(), S_FALSE);
    std::int32_t mode = 0;
    EXPECT_EQ(pravo_->get_DriverMode(&mode), kNotConnected);
}

}  // namespace
}  // namespace pravo
