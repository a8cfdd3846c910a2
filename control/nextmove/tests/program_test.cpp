// Special packings, the card's information block, keyword lists, buffered
// download and the progress callback of console downloads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control/nextmove/nm_base.h"
#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/testing/card_fixture.h"
#include "platform/time/clock.h"

namespace nextmove {
namespace {

using nmcard::testing::RunningCard;

// Provides a PCI card with firmware loaded, for the tests of packed requests, buffered downloads
// and keyword lists. They call pci_ and then compare the card's last request or the files written
// to the bench folder. The tests below that do not use this fixture set up their own card, either
// because they need the state before the firmware is loaded or because they use the console of an
// ISA card. Time-outs are run on a manual clock.
class RunningFirmware : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench_.started());
        pci_ = std::make_unique<CNextMovePCI1>(0, 0);
        ASSERT_EQ(pci_->DownloadFirmware(bench_.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    }
    std::vector<uint32_t> sent() { return bench_.card().last_request().transmit; }
    RunningCard bench_;
    std::unique_ptr<CNextMovePCI1> pci_;
};

TEST_F(RunningFirmware, TablesTextsAndParameterShortcuts) {
    const float table[] = {3.0f, 1.0f, 2.0f, 4.0f};
    pci_->SendTable(49, 1, 2, 3, table);
    auto seen = bench_.card().last_request();
    // Only 1, 2 and 3 were passed in. SendTable adds the fourth word itself, and it equals the
    // number of reals that follow.
    EXPECT_EQ(seen.transmit, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(seen.extra, (std::vector<float>{3.0f, 1.0f, 2.0f, 4.0f}));

    pci_->WriteName(0, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
    seen = bench_.card().last_request();
    // A name takes 20 words, one character in each, and the last is kept for the terminating zero.
    // Of the 25 letters, A to S are sent, with S at index 18, and T to Y are dropped.
    ASSERT_EQ(seen.transmit.size(), 20u);
    EXPECT_EQ(seen.transmit[18], static_cast<uint32_t>('S'));
    EXPECT_EQ(seen.transmit[19], 0u);

    int16_t word = 1234;
    {
        // Lets the time-out run on manual time. The inner block limits this clock to the one call
        // that has to fail.
        platform::ManualClock clock;
        platform::ScopedClock scoped(clock);
        bench_.card().control("busy92 100000");
        EXPECT_EQ(pci_->ReadParameterWord(12, &word), kTimeout);
        EXPECT_EQ(word, 1234);  // untouched after a failed read
        // Makes the card answer again, since the parameter calls after this block must succeed.
        bench_.card().control("busy92 0");
    }
    EXPECT_EQ(pci_->WriteAxisParameter(2, 7.5f), kOk);
    EXPECT_EQ(bench_.card().last_request().code, 500);  // the answer collected after 501
    float value = 0.0f;
    EXPECT_EQ(pci_->ReadAxisParameter(2, &value), kOk);
    EXPECT_EQ(value, 7.5f);
}

TEST_F(RunningFirmware, BufferedDownloadAndKeywords) {
    const auto file = bench_.write_text("buffered.mnt", "A\nB\nC\n");
    std::vector<int32_t> progress;
    EXPECT_EQ(pci_->DownloadProgramBuffered(file, 0, 1, 1, nullptr, nullptr,
                                            [&](int32_t kind, int32_t value) {
                                                // The buffered download reports as kind 14, whereas
                                                // the console download further down reports as kind
                                                // 7.
                                                EXPECT_EQ(kind, 14);
                                                progress.push_back(value);
                                                // Zero lets the download go on; the console test
                                                // shows a 1 cancelling it.
                                                return 0;
                                            }),
              kOk);
    ASSERT_FALSE(progress.empty());
    // The file has three lines. Only the final value is fixed here, not how many reports come
    // before it.
    EXPECT_EQ(progress.back(), 3);

    EXPECT_EQ(pci_->UploadKeywords(bench_.folder()), kOk);
    std::ifstream motion(bench_.folder() / "motion.nmb");
    std::stringstream text;
    text << motion.rdbuf();
    // The card ends each keyword with CR LF, but the file holds plain newlines.
    EXPECT_EQ(text.str(), "CANCEL\nGO\nMOVEA\nPOS\n");
}

TEST_F(RunningFirmware, KeywordListCutShortLeavesTheFileThereBefore) {
    // A full upload first, so that there is a good motion.nmb which the broken one could damage.
    ASSERT_EQ(pci_->UploadKeywords(bench_.folder()), kOk);
    // The answer stops three letters into the motion list: the card resets.
    const std::string whole = "\x06]\r\nABS\r\nIF\r\nPRINT\r\nWAIT\r\n[]\r\nFALSE\r\nPI\r\nTRUE\r\n[]\r\nCAN";
    // The size of the text is the number of bytes let through, 54 here. Two "[]" lines have ended
    // the first two lists by then, so the cut falls inside CANCEL, the first word of the motion
    // list.
    EXPECT_EQ(bench_.card().control("cut-console " + std::to_string(whole.size())), "ok\n");
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(pci_->UploadKeywords(bench_.folder()), kConsoleEmpty);
    std::ifstream motion(bench_.folder() / "motion.nmb");
    std::stringstream text;
    text << motion.rdbuf();
    // Neither a truncated nor an empty list may replace the earlier file.
    EXPECT_EQ(text.str(), "CANCEL\nGO\nMOVEA\nPOS\n");
}

TEST(CardInformation, BlockOfTheBootLoader) {
    RunningCard bench;
    ASSERT_TRUE(bench.started());
    CNextMovePCI1 card(0, 0);
    uint8_t block[128] = {};
    ASSERT_EQ(card.GetCardInfo(block), kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 8)), "NextMove PCI (simulated)");
    // The number is stored low byte first: 10000 is 0x2710, so block[0] is 0x10 and block[1] is
    // 0x27. The shift binds tighter than the OR.
    EXPECT_EQ(block[0] | block[1] << 8, 10000);
    ASSERT_EQ(card.DownloadFirmware(bench.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    // The block comes from the boot loader, so it can no longer be had once the firmware runs.
    EXPECT_EQ(card.GetCardInfo(block), kInfoUnavailable);
}

TEST(CardInformation, CardThatNeverAnswersEndsAfterFiveSeconds) {
    RunningCard bench;
    ASSERT_TRUE(bench.started());
    CNextMovePCI1 card(0, 0);
    bench.card().control("freeze-mailbox 1");
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    uint8_t block[128] = {};
    EXPECT_EQ(card.GetCardInfo(block), kTimeout);
    EXPECT_GE(clock.now_ms(), 5000u);
}

TEST(ConsoleDownload, ProgressWindowMayCancelAtANewline) {
    RunningCard bench(false, 0x320);
    ASSERT_TRUE(bench.started());
    CNextMovePC loader(0, 0x320);
    ASSERT_EQ(loader.DownloadFirmware(bench.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    CNMStd card(0, 0x320);
    std::vector<int32_t> lines;
    const auto file = bench.write_text("three.mnt", "ONE\nTWO\nTHREE\n");
    EXPECT_EQ(card.DownloadProgram(file, 1, nullptr, nullptr, nullptr,
                                   [&](int32_t kind, int32_t line) {
                                       EXPECT_EQ(kind, 7);
                                       lines.push_back(line);
                                       // Cancels at the second line, as lines count from 0 here.
                                       // THREE is therefore never reported.
                                       return line == 1 ? 1 : 0;
                                   }),
              kCancelled);
    EXPECT_EQ(lines, (std::vector<int32_t>{0, 1}));
    // One character more than the 256 a line may have.
    const std::string too_long = "X\n" + std::string(257, 'Y') + "\n";
    int32_t line = 0;
    EXPECT_EQ(card.DownloadProgram(bench.write_text("long.mnt", too_long), 1, nullptr, nullptr, &line, nullptr),
              kLineTooLong);
    // The line reported with an error counts from 1, unlike the one given to the progress
    // callback.
    EXPECT_EQ(line, 2);
}

// Keeps every byte the card took from the console, so a test sees what the
// card's interpreter was given before the card's own parsing. A byte the
// full console refused is written again and kept only then.
class RecordingConsole : public CNMStd {
public:
    using CNMStd::CNMStd;
    // The download sends its bytes through this virtual method, so overriding it is enough to see
    // them all. The status must be passed on unchanged, because the caller depends on it to repeat
    // a refused byte.
    uint16_t WriteConsoleByte(uint8_t character) override {
        const uint16_t status = CNMStd::WriteConsoleByte(character);
        if (status == kOk) sent.push_back(static_cast<char>(character));
        return status;
    }
    std::string sent;
};

TEST(ConsoleDownload, CrLfEndsALineAndIsNeitherCountedNorSent) {
    RunningCard bench(false, 0x320);
    ASSERT_TRUE(bench.started());
    CNextMovePC loader(0, 0x320);
    ASSERT_EQ(loader.DownloadFirmware(bench.firmware(1208), 3, 1, 0, nullptr, nullptr, 0), kOk);
    RecordingConsole card(0, 0x320);
    // Exactly the longest line allowed. With its carriage return it would be 257 characters, so
    // the download succeeds only if that is not counted.
    const std::string longest(256, 'B');
    int32_t line = 0;
    EXPECT_EQ(card.DownloadProgram(bench.write_text("crlf.mnt", "A\r\n" + longest + "\r\nEND\r\n"), 1, nullptr, nullptr,
                                   &line, nullptr),
              kOk);
    EXPECT_EQ(card.sent.find('\r'), std::string::npos);
    // Searched for and not compared as a whole, since the console also carries the commands around
    // the text. The byte 0x1A follows the last line and ends the program.
    EXPECT_NE(card.sent.find("A\n" + longest + "\nEND\n\x1a"), std::string::npos);
    // Still too long with one more character, whatever the line end.
    EXPECT_EQ(card.DownloadProgram(bench.write_text("long.mnt", "A\r\n" + longest + "B\r\n"), 1, nullptr, nullptr,
                                   &line, nullptr),
              kLineTooLong);
    EXPECT_EQ(line, 2);
    // A carriage return that ends no line is part of the text.
    card.sent.clear();
    EXPECT_EQ(card.DownloadProgram(bench.write_text("cr.mnt", "A\rB\n"), 1, nullptr, nullptr, nullptr, nullptr), kOk);
    EXPECT_NE(card.sent.find("A\rB\n\x1a"), std::string::npos);
}

}  // namespace
}  // namespace nextmove
