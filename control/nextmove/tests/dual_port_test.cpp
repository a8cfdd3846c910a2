// The dual-port protocols on the ISA card's memory image: mailbox chunks
// and time-outs, shared values, reals, reserved words, console rings.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/nm_base.h"
#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/c3x_float.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/testing/eventually.h"
#include "platform/time/clock.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Runs the CNMStd protocols against a simulated ISA card at address 0x320. SetUp loads the
// firmware through a CNextMovePC first, because the tests need a card whose firmware already
// answers. After that, card_ is the library's side, while bench_.card() shows what the card
// received, and its control() changes how the card behaves. The last test needs no simulated card:
// it derives its own class from CNMBase and drives the read loop with a manual clock.
class DualPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started());
        CNextMovePC loader(0, 0x320);
        ASSERT_EQ(loader.DownloadFirmware(bench_.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
        // Made only after the download has succeeded. A failed ASSERT in SetUp makes gtest skip
        // the test body, so the tests can use card_ without a null check.
        card_ = std::make_unique<CNMStd>(0, 0x320);
    }
    // Declared before card_ so that it is destroyed after it: the library object must go while the
    // simulated card still exists. The address has to match the one given to the loader and to
    // CNMStd.
    RunningCard bench_{false, 0x320};
    std::unique_ptr<CNMStd> card_;
};

TEST_F(DualPort, LongRequestGoesOutInChunks) {
    uint32_t values[20];
    for (uint32_t i = 0; i < 20; ++i) values[i] = 100 + i;
    ControllerRequest request;
    request.code = 16;
    request.transmit_length = sizeof(values);
    request.transmit = values;
    EXPECT_EQ(card_->Transact(request, 0), kOk);
    const auto seen = bench_.card().last_request();
    // Twenty words do not fit the mailbox at once: 11 go first and the remaining 9 follow. The
    // card joins them in order, so the transmit list below is whole again.
    EXPECT_EQ(seen.chunks, (std::vector<uint32_t>{11, 9}));
    EXPECT_EQ(seen.transmit, std::vector<uint32_t>(values, values + 20));
}

TEST_F(DualPort, ExtraTablesTravelAsDspReals) {
    const float table1[] = {2.0f, 0.5f, -1.25f};
    const float table2[] = {0.0f, 3.0f};
    EXPECT_EQ(card_->SetParam317(1, table1, table2), kOk);
    const auto seen = bench_.card().last_request();
    EXPECT_EQ(seen.transmit, (std::vector<uint32_t>{1, 3, 1}));
    // Both tables arrive as one run of five reals, the three of table1 first and then the two of
    // table2.
    EXPECT_EQ(seen.extra, (std::vector<float>{2.0f, 0.5f, -1.25f, 0.0f, 3.0f}));
}

TEST_F(DualPort, RepliesComeBackWhole) {
    bench_.card().control("axis-error 3 32");
    int32_t block[26] = {};
    EXPECT_EQ(card_->ReadSystemBlock(block), kOk);
    EXPECT_EQ(block[0], 1);
    // The error set on axis 3 is read back at index 2 + axis, here element 5.
    EXPECT_EQ(block[2 + 3], 32);
    int32_t version = 0;
    EXPECT_EQ(card_->GetFirmwareVersion(&version), kOk);
    EXPECT_EQ(version, 1208);
}

TEST_F(DualPort, ReplyLongerThanTheBufferStoresNothing) {
    uint32_t buffer[4] = {7, 7, 7, 7};
    ControllerRequest request;
    request.code = 15;  // answers 26 values
    // Lengths are in bytes, so this leaves room for two 32-bit words against a reply of 26. The
    // sevens in the buffer show that not even the part that would fit is stored.
    request.receive_length = 8;
    request.receive = buffer;
    EXPECT_EQ(card_->Transact(request, 0), kMailboxReplySize);
    EXPECT_EQ(buffer[0], 7u);
    EXPECT_EQ(buffer[3], 7u);
    // The receive length stays 8, so this asks for a reply with nowhere to put it.
    request.receive = nullptr;
    EXPECT_EQ(card_->Transact(request, 0), kNullBuffer);
}

TEST_F(DualPort, CardThatStopsAnsweringIsReported) {
    int32_t value = 0;
    bench_.card().control("freeze-mailbox 1");
    EXPECT_EQ(card_->GetPosition(0, &value), kMailboxNotTaken);  // its axis is never taken
    EXPECT_EQ(card_->GetFirmwareVersion(&value), kAckPending);   // nothing to take, no answer
    // The mailbox is still frozen, yet the same GetPosition now gives another status: a stopped
    // heartbeat is reported ahead of a mailbox that is not taken.
    bench_.card().control("freeze-heartbeat 1");
    EXPECT_EQ(card_->GetPosition(0, &value), kHeartbeatStopped);
}

TEST_F(DualPort, ReservedWordsAndSharedValues) {
    uint16_t word = 0;
    // Addresses count 16-bit words and 1023 is the last one. It may be read, the checked write
    // refuses it, and the raw write gets through; 1024 is already outside.
    EXPECT_EQ(card_->ReadDprShort(1023, &word), kOk);
    EXPECT_EQ(card_->WriteDprShort(1023, 5), kReservedAddress);
    EXPECT_EQ(card_->WriteDprRaw(1023, 0, true), kOk);
    EXPECT_EQ(card_->ReadDprShort(1024, &word), kAddressRange);

    EXPECT_EQ(card_->WriteSharedValue(99, 2.5f), kOk);
    uint32_t bits = 0;
    // Shared value 99 lies at address 666. Reading it as plain bits shows the DSP pattern that is
    // really stored, which ReadSharedValue would convert back.
    EXPECT_EQ(card_->ReadDpr(666, &bits), kOk);
    EXPECT_EQ(bits, ieee_to_c3x(2.5f));
    float value = 0.0f;
    EXPECT_EQ(card_->ReadSharedValue(99, &value), kOk);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(card_->ReadSharedValue(100, &value), kSharedIndex);
    EXPECT_EQ(card_->WriteDprFloat(600, 0.0f), kOk);
    EXPECT_EQ(card_->ReadDpr(600, &bits), kOk);
    // Zero has its own pattern in the DSP format. All bits clear would mean 1.0, so a zero must
    // not be written as 0x00000000.
    EXPECT_EQ(bits, 0x80000000u);
    EXPECT_EQ(card_->TestDualPort(), kOk);
}

TEST_F(DualPort, ResidentProgramThroughTheConsole) {
    const std::string program = "REM probe capture\nLOOP\nPAUSE IN.1\nENDL\n";
    EXPECT_EQ(card_->CheckConsoleSupport(), kOk);
    std::vector<int32_t> lines;
    EXPECT_EQ(card_->DownloadProgram(
                  bench_.write_text("probe.mnt", program), 1, [&](int32_t line) { lines.push_back(line); }, nullptr,
                  nullptr, nullptr),
              kOk);
    // The line callback counts from 0, so the four lines of the program give 0 to 3.
    EXPECT_EQ(lines, (std::vector<int32_t>{0, 1, 2, 3}));
    // The console keeps its order: the card has the whole text before it
    // answers the "save" that follows.
    EXPECT_EQ(card_->UploadProgram(bench_.folder() / "back.mnt", 1, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(bench_.card().program_text(), program);
    std::ifstream back(bench_.folder() / "back.mnt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), {}), program);
    // A cancelled upload leaves the file that was there as it was.
    const auto kept = bench_.write_text("kept.mnt", "PRINT 2\n");
    // The callback that returns 1 is what cancels the upload.
    EXPECT_EQ(card_->UploadProgram(
                  kept, 1, nullptr, [] { return 1; }, nullptr),
              kCancelled);
    EXPECT_EQ(std::filesystem::file_size(kept), 8u);
    EXPECT_EQ(card_->RunProgram(1000), kOk);
    int16_t running = 0;
    // RunProgram can return before the card reports the program as running, so the state is
    // polled. Any non-zero value ends the wait, and the check after it demands exactly 1.
    platform::testing::eventually([&] {
        card_->IsProgramRunning(&running);
        return running != 0;
    });
    EXPECT_EQ(running, 1);
    EXPECT_EQ(card_->StopProgram(), kOk);
}

TEST_F(DualPort, ConsoleRingStates) {
    char c = 0;
    EXPECT_EQ(card_->ReadConsoleChar(&c, 0), kConsoleEmpty);
    // Spoils the host's read index on purpose. The next read must report the ring as corrupt
    // instead of handing out a byte.
    ASSERT_EQ(card_->WriteDprShort(kDprRxHostRead, 70), kOk);
    uint8_t byte = 0;
    EXPECT_EQ(card_->ReadConsoleByte(&byte), kConsoleCorrupt);
    // The check also repairs: the same read that found the ring corrupt finds it merely empty
    // afterwards.
    EXPECT_EQ(card_->CheckConsoleRings(), kOk);
    EXPECT_EQ(card_->ReadConsoleByte(&byte), kConsoleEmpty);
}

// A card whose word keeps changing between the two halves of a read.
class FlickeringCard : public CNMBase {
public:
    FlickeringCard() : CNMBase(kClassStd, 0x2A0) {}
    uint16_t Transact(const ControllerRequest&, int) override { return kUnsupported; }
    uint16_t Open() override { return kOk; }
    uint16_t Close() override { return kOk; }
    // The assignment binds tighter than the comma, so this stores 1 in *p and then returns kOk.
    uint16_t IsCardPresent(int16_t* p) override { return *p = 1, kOk; }
    // Each call gives a value one higher than the last, so two reads in a row never agree, not
    // even where the 16-bit counter wraps from 65535 to 0.
    uint16_t ReadDprRaw(int, uint16_t* value, bool) override {
        *value = ++counter_;
        return kOk;
    }
    uint16_t WriteDprRaw(int, uint16_t, bool) override { return kOk; }

private:
    uint16_t counter_ = 0;
};

TEST(DualPortRead, WordThatNeverHoldsStillEndsAfterFiveSeconds) {
    platform::ManualClock clock;
    // Has to be in place before ReadDpr starts, so that the five seconds pass on the manual clock
    // and not in real time.
    platform::ScopedClock scoped(clock);
    FlickeringCard card;
    uint32_t value = 0;
    const uint64_t start = clock.now_ms();
    EXPECT_EQ(card.ReadDpr(13, &value), kTimeout);
    EXPECT_GE(clock.now_ms() - start, 5000u);
}

}  // namespace
}  // namespace nextmove
