// The server library's plain exports, against the library's own default
// device list (one simulated old card).

#include <gtest/gtest.h>

#include "PravoAPI/server/pv_exports.h"

namespace {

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

}  // namespace
