// The library's classes against the simulated card through its driver:
// request encoding, device state, retries and time-outs.
#include <gtest/gtest.h>

#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/time/clock.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Tests the library classes through the driver to a simulated PCI card that already has its
// firmware. One test walks the whole command table and compares each request with what
// expected_transmit works out from the layout. Others count requests and driver calls to prove
// retries and early refusals, with the card's control() making it busy for a given number of
// answers. The last two tests need no card at all.
class DriverPath : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started()) << bench_.card().error();
        pci_ = std::make_unique<CNextMovePCI1>(0, 0);
        ASSERT_EQ(pci_->DownloadFirmware(bench_.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    }
    RunningCard bench_;
    std::unique_ptr<CNextMovePCI1> pci_;
};

// Which arguments each layout sends, in order.
std::vector<uint32_t> expected_transmit(Layout layout, const KeyArguments& in) {
    // Widening keeps the sign: an axis of -3 becomes 0xFFFFFFFD in its 32-bit word.
    const uint32_t a = widen(in.axis);
    const uint32_t w0 = widen(in.words[0]), w1 = widen(in.words[1]), w2 = widen(in.words[2]);
    const uint32_t l = static_cast<uint32_t>(in.long_value);
    const uint32_t r = float_bits(in.real);
    switch (layout) {
    case Layout::A:
    case Layout::B:
    case Layout::E:
    case Layout::G:
    case Layout::J: return {a};
    case Layout::C:
    case Layout::T: return {a, r};
    case Layout::D:
    case Layout::K:
    case Layout::P: return {a, w0};
    case Layout::F: return {a, l};
    case Layout::H: return {l};
    case Layout::I:
    case Layout::L:
    case Layout::N:
    case Layout::Q: return {};
    case Layout::M:
    case Layout::V: return {a, w0, w1};
    case Layout::O: return {r};
    case Layout::R: return {a, w0, l};
    case Layout::S: return {a, w0, w1, w2};
    case Layout::U: return {a, w0, w1, r};
    // W and X send all five words but leave out the axis, unlike the other layouts that carry
    // words.
    case Layout::W: return {w0, w1, w2, widen(in.words[3]), widen(in.words[4])};
    case Layout::X: return {w0, w1, w2, widen(in.words[3]), widen(in.words[4]), l};
    case Layout::Special: break;
    }
    // Reached only for Special, which has no fixed order; the test below skips those commands
    // before asking.
    return {};
}

TEST_F(DriverPath, EveryKeyedCommandReachesTheCardAsItsLayoutSays) {
    KeyArguments in;
    in.axis = -3;  // sign-extended on the wire
    // The arguments all differ, so a layout that swaps or repeats one of them cannot pass by
    // chance.
    in.words[0] = 5;
    in.words[1] = -6;
    in.words[2] = 7;
    in.words[3] = 8;
    in.words[4] = 9;
    in.long_value = 0x12345678;
    in.real = 2.5f;
    int checked = 0;
    for (const CommandKey& key : command_keys()) {
        if (key.layout == Layout::Special) continue;
        KeyResults out;
        // The returned status is not looked at: only the request that reached the card matters
        // here.
        invoke_key(*pci_, key, in, out);
        const auto seen = bench_.card().last_request();
        EXPECT_EQ(seen.code, key.code) << "slot " << key.slot;
        EXPECT_EQ(seen.transmit, expected_transmit(key.layout, in)) << "code " << key.code;
        ++checked;
    }
    // Of the 541 commands, 44 are Special and are skipped. The fixed totals make the test fail if
    // an entry disappears from the table or changes to Special unnoticed.
    EXPECT_EQ(checked, 497);
    EXPECT_EQ(command_keys().size(), 541u);
}

TEST_F(DriverPath, GoAlwaysSendsFiftyTwoBytes) {
    const int16_t axes[2] = {0, 2};
    EXPECT_EQ(pci_->Go(2, axes), kOk);
    const auto seen = bench_.card().last_request();
    // 13 words of 4 bytes make the 52. Word 0 is the number of axes, the axes 0 and 2 follow in
    // words 1 and 2, and the unused rest is zero.
    ASSERT_EQ(seen.transmit.size(), 13u);
    EXPECT_EQ(seen.transmit[0], 2u);
    EXPECT_EQ(seen.transmit[2], 2u);
    EXPECT_EQ(seen.transmit[12], 0u);
}

TEST_F(DriverPath, TrueAnswersWidenToMinusOne) {
    int32_t idle = 0, drives = 0;
    EXPECT_EQ(pci_->GetIdle(0, &idle), kOk);
    EXPECT_EQ(idle, -1);
    EXPECT_EQ(pci_->SetDriveEnable(0, 1), kOk);
    EXPECT_EQ(pci_->GetDriveEnable(0, &drives), kOk);
    // The drive was enabled with 1 but reads back as -1, so callers must not compare the answer
    // with 1.
    EXPECT_EQ(drives, -1);
}

TEST_F(DriverPath, ClosedDeviceAndBadAddressesMakeNoCall) {
    const uint64_t before = bench_.card().requests();
    const uint64_t calls = pci_->DeviceCalls();
    uint16_t word = 0;
    // 4096 is the first address past the end, and 4094 is the command address. Both are refused
    // before the driver is called, which the unchanged call count shows.
    EXPECT_EQ(pci_->ReadDprRaw(4096, &word, false), kAddressRange);
    EXPECT_EQ(pci_->WriteDprShort(4094, 1), kReservedAddress);
    EXPECT_EQ(pci_->DeviceCalls(), calls);
    pci_->Close();
    int32_t version = 0;
    EXPECT_EQ(pci_->GetFirmwareVersion(&version), kDeviceClosed);
    EXPECT_EQ(bench_.card().requests(), before);
    // Opening again is enough: the card kept its firmware, so no second download is needed.
    EXPECT_EQ(pci_->Open(), kOk);
    EXPECT_EQ(pci_->GetFirmwareVersion(&version), kOk);
    EXPECT_EQ(version, 1208);
}

TEST_F(DriverPath, MovesRetryWhileTheBufferIsFull) {
    bench_.card().control("busy59 3");
    const uint64_t before = bench_.card().requests();
    EXPECT_EQ(pci_->MoveRelative(0, 1.0f), kOk);
    // Three refusals and the attempt that succeeds make four requests.
    EXPECT_EQ(bench_.card().requests() - before, 4u);

    int asked = 0;
    // Asked between attempts; it answers 0 twice and 1 the third time, which is why asked ends at
    // 3. The ten busy answers set below outlast it, so the move ends by cancelling and not by
    // success.
    pci_->SetAbortCallback([&](CController&) { return static_cast<uint16_t>(++asked > 2 ? 1 : 0); });
    bench_.card().control("busy59 10");
    EXPECT_EQ(pci_->MoveRelative(0, 1.0f), kCancelled);
    EXPECT_EQ(asked, 3);
}

TEST_F(DriverPath, FullBufferThatNeverDrainsEndsAfterFiveSeconds) {
    // Retrying goes on until five seconds have passed, which would be real waiting without the
    // manual clock.
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    bench_.card().control("busy59 100000");
    const uint64_t start = clock.now_ms();
    EXPECT_EQ(pci_->MoveRelative(0, 1.0f), kTimeout);
    EXPECT_GE(clock.now_ms() - start, 5000u);
    bench_.card().control("busy59 0");
}

TEST_F(DriverPath, ParameterAccessWaitsOutTheBusyCard) {
    EXPECT_EQ(pci_->WriteParameter(61, 0.0f, 4.25f), kOk);
    bench_.card().control("busy92 2");
    float value = 0.0f;
    EXPECT_EQ(pci_->ReadParameter(61, 0.0f, &value), kOk);
    EXPECT_EQ(value, 4.25f);
    // Installed only now, so the two busy answers above are waited out on the normal clock.
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    bench_.card().control("busy92 100000");
    EXPECT_EQ(pci_->ReadParameter(61, 0.0f, &value), kTimeout);
    bench_.card().control("busy92 0");
}

TEST(Timing, DelayIsTakenModulo65536) {
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    CNextMovePCI1 card(0, 7);  // no card: delays need none
    const uint64_t start = clock.now_ms();
    EXPECT_EQ(card.Delay(70000), kOk);
    // 70000 - 65536 leaves 4464 ms.
    EXPECT_EQ(clock.now_ms() - start, 4464u);
    // The sign is checked before the modulo; otherwise -1 would become a wait of 65535 ms.
    EXPECT_EQ(card.Delay(-1), kNegativeDelay);
    EXPECT_EQ(card.Delay(0), kOk);
    char extension[4];
    card.GetProgramExtension(extension);
    EXPECT_STREQ(extension, "nmb");
}

TEST(Classes, CodesOfTheCardsTheProgramMakes) {
    // Cards are looked for in a runtime folder of the test's own: a
    // simulated card the user runs must not answer here.
    char folder[] = "/tmp/nm-classes-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv is called, because changing the variable may invalidate the pointer
    // getenv returned. Afterwards previous only tells whether the variable was set at all.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_RUNTIME_DIR", folder, 1);
    {
        CNextMovePC isa(0, 0x23C);
        EXPECT_EQ(isa.class_code(), kClassPC);
        // A CNextMovePC works through an inner object, which has a class code of its own.
        EXPECT_EQ(isa.Inner().class_code(), kClassNT);
        CNextMovePCI1 pci(0, 0);
        EXPECT_EQ(pci.class_code(), kClassPCI);
        // The command address is two words below the end of the memory: 4096 - 2 here and 1024 - 2
        // on the ISA card.
        EXPECT_EQ(pci.GetCommandAddress(), 4094);
        EXPECT_EQ(isa.GetCommandAddress(), 1022);
        int32_t version = 0;
        // Constructing the object without a card is no error; the closed device shows only when a
        // call is made.
        EXPECT_EQ(pci.GetFirmwareVersion(&version), kDeviceClosed);  // nothing behind the name
    }
    if (previous)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    // With the error code passed in, a failed removal does not throw and cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace nextmove
