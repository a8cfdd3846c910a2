// The server library's plain exports, against the library's own default
// device list (one simulated old card).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "PravoAPI/server/pravo_interface.h"
#include "PravoAPI/server/pv_exports.h"
#include "platform/com/class_factory.h"

// The library's class-object entry point, as a program that loads it binds it.
extern "C" platform::com::HRESULT DllGetClassObject(const platform::com::Guid& clsid,
                                                    std::shared_ptr<platform::com::IClassFactory>* factory);

namespace {

using pravo::VARIANT_BOOL;
using pravo::VARIANT_FALSE;
using pravo::VARIANT_TRUE;

constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);

TEST(PvExportsTest, HandlesAreValidWhileTheirDeviceLives) {
    void* handle = nullptr;
    ASSERT_EQ(pvCreateDevice(&handle, 0), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(_pvWriteByte(handle, 15, 0x33), 0);
    std::uint8_t value = 0;
    EXPECT_EQ(_pvReadByte(handle, 15, &value), 0);
    EXPECT_EQ(value, 0x33);
    std::uint8_t bytes[16] = {};
    EXPECT_EQ(_pvReadMultiByte(handle, 0, 16, bytes), 0);
    EXPECT_EQ(pvDestroyDevice(handle), 0);
    EXPECT_EQ(pvDestroyDevice(handle), kInvalidArg);
    EXPECT_EQ(_pvReadByte(handle, 15, &value), kInvalidArg);
    EXPECT_EQ(_pvWriteMultiByte(nullptr, 0, 1, bytes), kInvalidArg);
}

TEST(PvExportsTest, AMissingCardLeavesNoHandle) {
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(pvCreateDevice(&handle, 7), static_cast<std::int32_t>(0x80070002u));
    EXPECT_EQ(handle, nullptr);
}

// CPravo made through the library's exports, connected to the default card
// with axis 0 enabled at 100 steps per unit; the engine thread does not run,
// so whatever is accepted stays queued.
class ExportedPravoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::shared_ptr<platform::com::IClassFactory> factory;
        ASSERT_EQ(DllGetClassObject(platform::com::Guid::from(pravo::kClsidPravo), &factory), 0);
        ASSERT_EQ(platform::com::create_instance(*factory, &pravo_), 0);
        ASSERT_EQ(pravo_->Connect(0), 0);
        ASSERT_EQ(pravo_->put_AxisEnabled(0, VARIANT_TRUE), 0);
        ASSERT_EQ(pravo_->configureAxis(0, 100, 500, 5, 0, 0, 100, VARIANT_FALSE, 0, 0), 0);
    }
    void TearDown() override {
        if (pravo_) pravo_->Disconnect();
    }
    bool idle() {
        VARIANT_BOOL flag = VARIANT_FALSE;
        pravo_->get_Idle(&flag);
        return flag == VARIANT_TRUE;
    }

    std::shared_ptr<pravo::IPravo> pravo_;
};

TEST_F(ExportedPravoTest, MovesToNoStepCountAreRefusedAndNothingIsQueued) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
    const struct {
        double target, feed;
        std::int32_t expected;  // NaN and infinities are the API's to refuse, step counts the engine's
    } cases[] = {
        {kNaN, 50, kInvalidArg}, {kInf, 50, kInvalidArg}, {-kInf, 50, kInvalidArg}, {10, kNaN, kInvalidArg},
        {10, kInf, kInvalidArg}, {1e300, 50, kFail},      {21474836.48, 50, kFail}, {-21474836.48, 50, kFail},
    };
    for (const auto& c : cases) {
        const double target[8] = {c.target};
        EXPECT_EQ(pravo_->bufferLinearX(7, 0x01, c.feed, 0, target), c.expected)
            << "target " << c.target << ", feed " << c.feed;
        EXPECT_TRUE(idle()) << "target " << c.target << ", feed " << c.feed;
    }
    // The same through the automation form of the member.
    platform::com::Variant held(platform::com::VariantArray{kNaN});
    EXPECT_EQ(pravo_->bufferLinear(8, 0x01, 50, 0, platform::com::Variant::ref(held)), kInvalidArg);
    EXPECT_TRUE(idle());
    std::uint32_t last = 0;
    pravo_->get_LastCompletedID(&last);
    EXPECT_EQ(last, 0u);
}

TEST_F(ExportedPravoTest, OnlyTheAxesOfTheMoveAreChecked) {
    // Slots of axes outside the mask are not read, whatever they hold; the
    // farthest countable position is still a move.
    const double target[8] = {21474836.47, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(pravo_->bufferLinearX(9, 0x01, 50, 0, target), 0);
    EXPECT_FALSE(idle());
}

}  // namespace
