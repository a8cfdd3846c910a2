// The milling build's session on the simulation bridge: its power-on modal
// codes, no tool offset vector or diameter setting, and the H number reported without the
// lathe's tool clearing.
#include <gtest/gtest.h>

#include <algorithm>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/tests/polled_broker.h"

namespace nolvex {
namespace {

using testing::Note;
using testing::notes;

class MillingSessionTest : public testing::PolledBrokerTest {
protected:
    void SetUp() override {
        // The controller says "diameter" in both places a firmware keeps it.
        loopback.set_register(3, 51, 1);
        loopback.set_register(8, 30, 1);
        PolledBrokerTest::SetUp();
    }
    int count(int c, int i) { return static_cast<int>(std::count(notes.begin(), notes.end(), Note{c, i, 0, 0})); }
};

TEST_F(MillingSessionTest, OpensWithMillingModalCodesNoToolOffsetVectorNorDiameterSetting) {
    const uint8_t* codes = channel().modalCodes;
    EXPECT_EQ(codes[1], 17);
    EXPECT_EQ(codes[17], 50);
    EXPECT_EQ(codes[18], 69);
    EXPECT_EQ(codes[19], 120);
    for (double offset : channel().activeToolOffset) EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(image().diameterProgramming, 0) << "a mill reads no X dimension setting";
}

TEST_F(MillingSessionTest, OffsetNumberFallingToZeroIsOneNoticeAndKeepsTheTool) {
    channel().currentTool = 3;
    channel().blockOffsetNumber = 1;
    poll();
    notes.clear();
    channel().blockOffsetNumber = 0;
    poll();
    EXPECT_EQ(count(1, 19), 1);
    EXPECT_EQ(count(1, 18), 0) << "the milling build clears no tool";
    EXPECT_EQ(channel().currentTool, 3);
}

}  // namespace
}  // namespace nolvex
