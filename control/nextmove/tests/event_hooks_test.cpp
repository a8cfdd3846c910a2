// Event hooks of the PCI card against the simulated card: what each kind
// hands its handler, and removal once the device is closed.
#include <gtest/gtest.h>

#include <atomic>

#include "control/nextmove/nm_win32.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/eventually.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

class EventHooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started());
        card_ = std::make_unique<CNextMovePCI1>(0, 0);
        ASSERT_EQ(card_->DownloadFirmware(bench_.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    }
    RunningCard bench_;
    std::unique_ptr<CNextMovePCI1> card_;
};

TEST_F(EventHooks, HandlerGetsTheDataOfItsKind) {
    // The last address holds a word whose low byte differs from both event words.
    ASSERT_EQ(card_->WriteDprRaw(card_->GetLastAddress(), 0x1234, true), kOk);
    struct Case {
        int kind;
        int32_t word1, word2;  // word2 -1: the kind hands over no second value
    };
    for (const Case& c : {Case{7, 777, 888}, Case{9, 777, -1}, Case{11, 0x34, -1}, Case{15, 0x34, -1}}) {
        std::atomic<int32_t> word1{-1}, word2{-1};
        ASSERT_EQ(card_->SetEventHandler(c.kind,
                                         [&](CController&, int32_t w1, int32_t w2) {
                                             word2 = w2;
                                             word1 = w1;
                                         }),
                  kOk)
            << c.kind;
        ASSERT_EQ(bench_.card().control("event " + std::to_string(c.kind) + " 777 888"), "ok\n");
        ASSERT_TRUE(platform::testing::eventually([&] { return word1 != -1; })) << c.kind;
        EXPECT_EQ(word1, c.word1) << c.kind;
        if (c.word2 != -1) {
            EXPECT_EQ(word2, c.word2) << c.kind;
        }
        EXPECT_EQ(card_->SetEventHandler(c.kind, nullptr), kOk);
    }
}

TEST_F(EventHooks, RemovalFromAClosedDeviceAnswersZeroWithoutTheDriver) {
    ASSERT_EQ(card_->SetEventHandler(6, [](CController&, int32_t, int32_t) {}), kOk);
    ASSERT_EQ(card_->Close(), kOk);
    const uint64_t calls = card_->DeviceCalls();
    EXPECT_EQ(card_->SetEventHandler(6, nullptr), kOk);  // installed: its thread is stopped too
    EXPECT_EQ(card_->SetEventHandler(9, nullptr), kOk);  // never installed
    EXPECT_EQ(card_->DeviceCalls(), calls);
}

}  // namespace
}  // namespace nextmove
