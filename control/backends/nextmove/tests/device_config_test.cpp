// Configuration keys, the axis map, the opening checks, what configuring
// writes to the card, the spindle factory and the polling thread.
#include <algorithm>
#include <thread>

#include "control/backends/nextmove/device/nm_texts.h"
#include "control/backends/nextmove/tests/device_fixture.h"
#include "control/backends/shared/io_map.h"
#include "control/services/extensions/host_access.h"
#include "platform/sync/app_exit.h"

namespace nextmove::testing {
namespace {

using Config = DeviceTest;

TEST(IoMapLines, StartIndexSkippedWordAndBases) {
    struct Case {
        const char* line;
        int index;
        int32_t expected;
    };
    // The first number is the start index, the second is skipped and the rest fill consecutive
    // entries. In "510 0 7 8 9" the 7 and 8 go to 510 and 511. The values follow C notation, so
    // 0x10 is 16 and 010 is 8. A word that is no number leaves its entry untouched, as 21 shows.
    const Case cases[] = {
        {"0 0 1 2 3", 0, 1},     {"0 0 1 2 3", 2, 3},     {"0 0 1 2 3", 3, -5},
        {"510 0 7 8 9", 510, 7}, {"510 0 7 8 9", 511, 8}, {"5 99 0x10 010", 5, 16},
        {"5 99 0x10 010", 6, 8}, {"20 0 4 x 6", 20, 4},   {"20 0 4 x 6", 21, -5},
    };
    for (const Case& c : cases) {
        int32_t entries[kIoMapEntries];
        // -5 appears in none of the lines, so finding it means that the parser did not write the
        // entry.
        std::fill(std::begin(entries), std::end(entries), -5);
        parse_io_map_line(c.line, entries);
        EXPECT_EQ(entries[c.index], c.expected) << c.line << " @" << c.index;
    }
}

TEST_F(Config, KeysAndTheirDefaults) {
    card_loaded_before();
    settings(
        "[Settings]\nNumAxes=4\n[NMConfig]\nSPU=2000 2000 4000\nXALA=6\nServoUpdateTime=400\n"
        "CANInMap=3 0 0 0\nADCModes=0 2 0 0 0 0 0 4\n[Spindle]\nSpindleStopDelay=2000\n");
    CNM& device = make_device();
    ASSERT_TRUE(device.Initialize(true));
    // SPU gives three values for four axes. Setting the fourth beforehand shows that loading works
    // on the existing record and leaves axes without a value alone, whereas an absent KP is
    // written as zero.
    NMConfig before;
    before.spu[3] = 77.0f;
    device.SetConfig(before);
    load_nm_config(&ctx_, device);
    const NMConfig& c = device.Config();
    EXPECT_FLOAT_EQ(c.spu[0], 2001.0f);
    EXPECT_FLOAT_EQ(c.spu[2], 4000.0f);
    EXPECT_FLOAT_EQ(c.spu[3], 77.0f);  // not given: kept
    EXPECT_FLOAT_EQ(c.kp[0], 0.0f);    // absent: zero for the card axes
    EXPECT_EQ(c.moveBufferSize, 64);
    EXPECT_EQ(c.activeInLevel, 0x7BBD80);
    EXPECT_EQ(c.activeOutLevel, 0xFFD);
    EXPECT_EQ(c.servoUpdateTime, 1000);
    EXPECT_EQ(c.powerDelayAmps, 1000);
    EXPECT_EQ(c.powerDelaySpindle, 1500);
    EXPECT_EQ(c.defaultErrorInput, 116);
    EXPECT_EQ(c.minSpindleOutput, 16000);
    EXPECT_EQ(c.maxSpindleOutput, 1);
    EXPECT_EQ(c.spindleOverloadTime, 5000);
    EXPECT_EQ(c.spindleStopDelay, 2000);
    EXPECT_EQ(c.canInNodes[0], 3);
    EXPECT_EQ(c.adcModes[1], 2);
    EXPECT_EQ(c.adcModes[7], 4);
    EXPECT_EQ(c.maxSpindleSpeed, 5000);
}

TEST_F(Config, ServoUpdateTimeKeepsOnlyItsThreeValues) {
    card_loaded_before();
    CNM& device = make_device();
    ASSERT_TRUE(device.Initialize(true));
    // Other values are replaced, not rounded: 400 is nearer to 500 but becomes 1000.
    for (const auto& [given, used] : {std::pair{250, 250}, {500, 500}, {1000, 1000}, {400, 1000}, {0, 1000}}) {
        settings("[NMConfig]\nServoUpdateTime=" + std::to_string(given) + "\n");
        load_nm_config(&ctx_, device);
        EXPECT_EQ(device.Config().servoUpdateTime, used) << given;
    }
}

TEST_F(Config, DescribedInputAndOutputSectionsTakeTheMapEntriesInTurn) {
    card_loaded_before();
    ctx_.inputMap = {{10, 0}, {11, 0}, {12, 0}};
    ctx_.outputMap = {{20, 0, 0}, {21, 0, 0}};
    // Sections do not pick the map entry by their own number; each counted one takes the next
    // entry. [INPUT0] takes the first, bit 10. [INPUT3] has an empty Desc and [INPUT4] is ignored,
    // so neither uses up an entry, and [INPUT49] gets the second, bit 11. Bit 12 is left without a
    // section.
    settings(
        "[Settings]\nNumInputs=10\n[INPUT0]\nDesc=Door\nInvert=1\n[INPUT3]\nDesc=\nInvert=1\n"
        "[INPUT4]\nDesc=Air\nIgnore=1\nInvert=1\n[INPUT49]\nDesc=Probe\nInvert=1\n"
        "[OUTPUT0]\nDesc=Spindle\nReset=1\n[OUTPUT1]\nDesc=Coolant\nInvert=1\nReset=1\n");
    CNM& device = make_device();
    ASSERT_TRUE(device.Initialize(true));
    load_nm_config(&ctx_, device);
    const NMConfig& c = device.Config();
    EXPECT_TRUE(c.inputInvert.Test(10));
    EXPECT_TRUE(c.inputInvert.Test(11));  // [INPUT49], beyond NumInputs = 10, is the second counted one
    EXPECT_FALSE(c.inputInvert.Test(12));
    EXPECT_TRUE(c.resetOutputs.Test(20));
    EXPECT_TRUE(c.resetOutputs.Test(21));
    EXPECT_TRUE(c.outputInvert.Test(21));
    EXPECT_FALSE(c.outputInvert.Test(20));
}

TEST_F(Config, AnalogSectionsKeepOnlyUsableChannels) {
    card_loaded_before();
    // Four sections drop out: no samples, a target slot of 12, a ring of 20 and the unknown type
    // 9. The section number is not the channel number: [ADCMap0] gives channel 1 and [ADCMap7]
    // channel 0.
    settings(
        "[ADCMap0]\nType=3\nMapTo=3\n[ADCMap1]\nType=2\nSamples=0\n[ADCMap2]\nType=1\nMapTo=12\n"
        "[ADCMap3]\nType=4\nSCount=20\n[ADCMap4]\nType=9\n[ADCMap7]\nType=1\nMapTo=2\n");
    CNM& device = make_device();
    ASSERT_TRUE(device.Initialize(true));
    load_nm_config(&ctx_, device);
    const auto& adc = device.Config().adc;
    ASSERT_EQ(adc.size(), 2u);
    EXPECT_EQ(adc[0]->type, ADC_BINARY);
    EXPECT_EQ(adc[0]->channel, 1);
    EXPECT_EQ(adc[1]->type, ADC_RAW);
    EXPECT_EQ(adc[1]->channel, 0);
}

TEST(AxisMapRepair, OutOfRangeAndDuplicateEntries) {
    struct Case {
        std::array<int, 8> given;
        std::array<int, 8> expected;
    };
    // The result always uses each of 0 to 7 once. An entry out of range becomes 0, the first
    // holder of a number keeps it, and a later duplicate gets the lowest number found nowhere in
    // the map. In the second case 9 becomes 0, which makes the following 0 a duplicate, and 7 is
    // the only number left for it.
    const Case cases[] = {
        {{0, 0, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{9, 0, 1, 2, 3, 4, 5, 6}, {0, 7, 1, 2, 3, 4, 5, 6}},
        {{3, 2, 1, 0, 7, 6, 5, 4}, {3, 2, 1, 0, 7, 6, 5, 4}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        int values[8];
        std::copy(c.given.begin(), c.given.end(), values);
        uint8_t out[8];
        CNM::RepairAxisMap(values, out);
        EXPECT_EQ(std::vector<int>(out, out + 8), std::vector<int>(c.expected.begin(), c.expected.end()));
    }
}

TEST_F(Config, MappedAxisBeyondFourNeedsTheDaughterCard) {
    card_loaded_before();
    control("daughter-card 0");
    // Logical axis 2 is put on card axis 5. Card axes 0 to 3 do without the daughter card, so this
    // one entry is enough to make Initialize fail.
    settings("[NMConfig]\nAxisMap=0 1 5 2 3 4 6 7\n");
    EXPECT_FALSE(make_device().Initialize(true));
    EXPECT_EQ(presenter_.texts(), std::vector<std::string>{kDaughterCardText});
    control("daughter-card 1");
    EXPECT_TRUE(make_device().Initialize(true));
    EXPECT_TRUE(device_->Options() & NM_OPT_DAUGHTER_CARD);
}

TEST_F(Config, ConfiguringWritesTheRecordToTheCardInOrder) {
    card_loaded_before();
    // AxisMap swaps the first two axes, so the values of logical axis 0 are found at card axis 1
    // and the other way round: the SPU of -1000 belongs to logical axis 1 and shows up at card
    // axis 0. Each InMap line starts at its first number, which puts input 4 at entry 104 and
    // input 9 at entry 116.
    settings(
        "[Settings]\nNumAxes=3\n[NMConfig]\nAxisMap=1 0 2 3 4 5 6 7\nKP=1.5 2 0\nSPU=2000 -1000 4000\n"
        "InMap0=96 0 1 2 3\nInMap1=104 0 4 5 6\nInMap2=116 0 9\nOutMap0=103 0 16\n");
    ASSERT_TRUE(open_and_configure());
    nmcard::NextMoveCard& card = card_.card();
    EXPECT_EQ(card.setting(76, 1), 1u);  // logical axis 0 on card axis 1: servo
    EXPECT_EQ(card.setting(76, 0), 1u);
    EXPECT_EQ(card.setting(76, 2), 2u);                              // KP 0: stepper
    EXPECT_EQ(card.setting(76, 3), 0u);                              // not configured: off
    EXPECT_EQ(nextmove::bits_float(card.setting(117, 0)), 1000.0f);  // negative SPU made positive
    EXPECT_EQ(device_->Config().invert[0], 1.0f);
    // The map counts inputs from 1 and the card from 0, so input 4 is written as 3. For the same
    // reason the error input, mapped to 9, is reported as 8 below.
    EXPECT_EQ(card.setting(248, 1), 3u);  // positive limit of axis 0 = input 4
    EXPECT_EQ(card.setting(215, 0), 0x7BBD80u & 0xFFFFFFu);
    EXPECT_EQ(device_->ErrorInput(), 8);
    const auto codes = card.command_codes();
    // Gives the position of the first command with this code. A code that was not sent gives the
    // length of the list, which fails any comparison where it stands on the left.
    const auto first = [&](uint16_t code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
    // CancelAll, input levels, servo period, axis loop, latch inputs
    EXPECT_LT(first(1), first(215));
    EXPECT_LT(first(215), first(255));
    EXPECT_LT(first(255), first(274));
    EXPECT_LT(first(274), first(401));
    EXPECT_TRUE(device_->IsStatusBitSet(220));
    EXPECT_TRUE(device_->IsOutputOn(105));
}

TEST_F(Config, SpindleTechnologyChoosesTheKind) {
    struct Case {
        const char* technology;
        bool closed;
        bool warned;
    };
    // An unknown technology still produces a working object, the open-loop kind, and differs from
    // 4 only by the warning. 7 has to stay last: the messages are cleared in each round, and the
    // check after the loop reads its text.
    for (const Case& c : {Case{"0", true, false}, Case{"4", false, false}, Case{"7", false, true}}) {
        settings(std::string("[Spindle]\nTechnology=") + c.technology + "\n");
        presenter_.shown.clear();
        auto* spindle = dynamic_cast<CNMSpindle*>(make_device().Spindle());
        ASSERT_NE(spindle, nullptr) << c.technology;
        EXPECT_EQ(spindle->closed_loop(), c.closed) << c.technology;
        EXPECT_EQ(spindle->owner, device_.get());
        EXPECT_EQ(presenter_.texts().size(), c.warned ? 1u : 0u);
    }
    EXPECT_EQ(presenter_.texts().front(),
              "Warning: Unknown Spindle Technology specified: 7.\n\nCreating Open-loop Spindle");
}

TEST_F(Config, HostAccessReachesTheDevice) {
    CNM& device = make_device();
    shell::NextMoveHostAccess* access = shell::nextmove_host_access();
    ASSERT_NE(access, nullptr);
    access->add_detail_info("Spindle: 24000 rpm");
    EXPECT_EQ(device.DetailText(), "\r\nSpindle: 24000 rpm");
    access->set_analog_output(3, 1234);
    EXPECT_EQ(device.AdcValue(3), 1234);
    // The lock is converted to its recursive_mutex base before it becomes a void pointer, since
    // the address of a base may differ from that of the whole object.
    EXPECT_EQ(access->controller_lock(), static_cast<void*>(static_cast<std::recursive_mutex*>(&device.CardLock())));
    EXPECT_EQ(access->io_lock(), static_cast<void*>(&device.InputImageLock()));
    // The access lives only as long as the device, so callers have to ask for it again and must
    // not keep the pointer.
    device_.reset();
    EXPECT_EQ(shell::nextmove_host_access(), nullptr);
}

TEST_F(Config, PollingThreadEndsWithinACycleOfTheExitEvent) {
    card_loaded_before();
    ASSERT_TRUE(open_and_configure());
    ASSERT_TRUE(device_->StartPollThread());
    while (device_->PollCycles() < 3) std::this_thread::yield();
    // Read before the event is set, so that a cycle already under way is the one extra cycle
    // allowed below.
    const uint64_t atExit = device_->PollCycles();
    platform::app_exit_event().set();
    // Gives up after 2000 sleeps of at least 1 ms each, so a thread that does not end fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && device_->PollThreadRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = !device_->PollThreadRunning();
    const uint64_t after = device_->PollCycles();
    // The event is shared by the whole process. The results are stored first and the event is
    // reset before they are checked, otherwise a polling thread started by a later test would end
    // at once.
    platform::app_exit_event().reset();
    EXPECT_TRUE(ended);
    EXPECT_LE(after - atExit, 1u);
}

}  // namespace
}  // namespace nextmove::testing
