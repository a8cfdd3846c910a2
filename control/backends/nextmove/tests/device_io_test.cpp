// Inputs, outputs, faults injected through the card's control channel,
// timers, and the incident file.
#include <fstream>

#include "control/backends/nextmove/tests/device_fixture.h"
#include "platform/files/writable.h"
#include "platform/time/clock.h"

namespace nextmove::testing {
namespace {

class DeviceIo : public DeviceTest {
protected:
    // Just the first opening phase runs here, without the configuration loader; each test hands
    // over its own map through use() instead.
    void SetUp() override {
        DeviceTest::SetUp();
        card_loaded_before();
        ASSERT_TRUE(make_device().Initialize(true));
    }
    // A record with only the given map entries (everything else unmapped).
    void use(const NMConfig& config) {
        // The nodes are set up from the configuration, so it has to be in place first. Any message
        // about the nodes appears during this call.
        device_->SetConfig(config);
        device_->SetupCanNodes();
    }
    void poll(int times = 1) {
        for (int i = 0; i < times; ++i) device_->PollInputs();
    }
};

// Packs an expression into one map entry: a in the low byte, b in the next, op from bit 16 up.
// expression(2, 5, 2) is 131072 + 512 + 5 = 131589. Both operands must stay below 256, or they
// would spill into the next part.
constexpr int32_t expression(int op, int a, int b) { return op * 65536 + b * 256 + a; }

// One map covers the kinds of entry side by side. Entries 1 to 24 name a digital input, 30 lies
// beyond them and reads off, -1 is constantly on and -2 constantly off.
TEST_F(DeviceIo, InputMapEncodings) {
    NMConfig c;
    c.inMap[10] = 1;
    c.inMap[11] = 24;
    c.inMap[12] = 30;
    c.inMap[13] = -2;
    c.inMap[14] = -1;
    // The entry is 165. The 1 is the place in the node list, not the node's own number: place 1
    // holds node 7 below, and the value 32 sent to that node is its bit 5.
    c.inMap[15] = 128 + 32 * 1 + 5;  // CAN input node 1, bit 5
    c.inMap[5] = 2;
    c.inMap[2] = 3;
    c.inMap[300] = expression(2, 5, 2);
    c.inMap[301] = expression(1, 5, 2);
    c.inMap[302] = expression(14, 0x41, 0);
    c.inMap[303] = expression(10, 40, 0);
    c.inMap[304] = expression(7, 5, 2);
    c.inMap[16] = 1;
    // Bits 10 and 16 share input 1, so the inverted one must show the opposite of the other.
    c.inputInvert.Set(16, true);
    c.canInNodes[1] = 7;
    c.canInTypes[1] = 1;
    use(c);
    control("inputs 800003");  // inputs 1, 2 and 24
    control("can-input 7 32");
    keyboard_set_key_down(0x41, true);
    // Expressions read other status bits; the second poll lets them work on the values settled by
    // the first.
    poll(2);
    struct Case {
        int bit;
        bool on;
    };
    // With bit 5 on and bit 2 off, operation 2 gives on, while operations 1 and 7 give off.
    for (const Case& k : {Case{10, true}, Case{11, true}, Case{12, false}, Case{13, false}, Case{14, true},
                          Case{15, true}, Case{5, true}, Case{2, false}, Case{300, true}, Case{301, false},
                          Case{302, true}, Case{303, false}, Case{304, false}, Case{16, false}}) {
        EXPECT_EQ(device_->IsStatusBitSet(k.bit), k.on) << k.bit;
    }
    control("inputs 0");
    keyboard_set_key_down(0x41, false);
    poll(2);
    EXPECT_FALSE(device_->IsStatusBitSet(300));
    EXPECT_FALSE(device_->IsStatusBitSet(302));
    // Input 1 is now off, so the inverted bit has turned on.
    EXPECT_TRUE(device_->IsStatusBitSet(16));
}

TEST_F(DeviceIo, ExpressionCanSwitchAnOutputToFollowAnInput) {
    NMConfig c;
    c.inMap[5] = 1;
    c.inMap[300] = expression(12, 5, 40);  // input follows bit 5 and drives output 40
    use(c);
    // The control channel counts inputs from 0 and the map from 1: input 0 here is the entry 1
    // above. The same shift holds in the tests below.
    control("input 0 1");
    poll(2);
    EXPECT_TRUE(device_->IsStatusBitSet(300));
    EXPECT_TRUE(device_->IsOutputOn(40));
    control("input 0 0");
    poll(2);
    EXPECT_FALSE(device_->IsOutputOn(40));
}

TEST_F(DeviceIo, OutputsReachTheirTargetsAndReadBack) {
    NMConfig c;
    c.outMap[1] = 2;           // digital output 1
    c.outMap[2] = 0;           // image only
    c.outMap[3] = 0x100 + 50;  // shared value 50
    c.outMap[4] = 0x80 + 3;    // CAN output node 0, bit 3
    c.canOutNodes[0] = 6;
    c.canOutTypes[0] = 2;
    // Inversion goes by the logical output, here 5, not by the digital output it is mapped to.
    c.outputInvert.Set(5, true);
    c.outMap[5] = 3;  // digital output 2, inverted
    use(c);
    device_->SetOutput(1, true);
    device_->SetOutput(2, true);
    device_->SetOutput(3, true);
    device_->SetOutput(4, true);
    device_->SetOutput(5, true);
    // Output 1 sets bit 1. Output 5 is on but inverted, so bit 2 stays clear and the word is 0x2,
    // not 0x6. The trailing space keeps longer numbers such as 0x20 from matching.
    EXPECT_NE(control("dump").find("outputs 0x2 "), std::string::npos);
    EXPECT_TRUE(device_->IsOutputOn(2));
    EXPECT_FALSE(device_->IsOutputOn(3));  // a shared value shows at the next read-back
    // Reading back before the card has published the change would return the old word, and output
    // 1 would seem to be off.
    wait_for_published_outputs();
    ASSERT_TRUE(device_->PollOutputs(false));
    EXPECT_TRUE(device_->IsOutputOn(1));
    EXPECT_TRUE(device_->IsOutputOn(2));
    EXPECT_TRUE(device_->IsOutputOn(3));
    EXPECT_TRUE(device_->IsOutputOn(4));
    // The cleared bit is inverted again on the way back, so the logical state is on.
    EXPECT_TRUE(device_->IsOutputOn(5));
    EXPECT_TRUE(logged("Setting Output 1 On"));
}

TEST_F(DeviceIo, InterlockNeedsPowerAndTheOutputsConditions) {
    NMConfig c;
    // A constant entry stands in for the real signal: -1 gives power here, and -2 further down
    // takes it away without touching the card.
    c.inMap[34] = -1;
    use(c);
    poll();
    ASSERT_TRUE(device_->IsStatusBitSet(511));  // no limit switch open: power
    EXPECT_TRUE(device_->CanSetOutput(0, true));
    EXPECT_FALSE(device_->CanSetOutput(3, true));    // vise needs options 0x8
    EXPECT_FALSE(device_->CanSetOutput(101, true));  // door opener needs options 0x10
    EXPECT_TRUE(device_->CanSetOutput(102, true));
    // Output 0 is put in a known off state before the release of output 102 is asked for.
    device_->SetOutput(0, false);
    EXPECT_TRUE(device_->CanSetOutput(102, false));
    c.inMap[34] = -2;
    use(c);
    poll();
    // The same request was granted above; power is the one thing that changed.
    EXPECT_FALSE(device_->CanSetOutput(0, true));
}

TEST_F(DeviceIo, FaultsFromTheCardsInputsAndErrorWords) {
    static platform::ManualClock clock(10000, false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    NMConfig c;
    c.inMap[0] = 1;    // E-stop
    c.inMap[96] = 2;   // negative limit, axis 0
    c.inMap[115] = 3;  // spindle load
    use(c);
    poll();
    // All three inputs are off, so any fault seen later comes from the step just before it.
    EXPECT_EQ(device_->FaultFlags(), 0u);
    control("input 0 1");
    poll();
    EXPECT_TRUE(device_->FaultFlags() & NM_FAULT_ESTOP);
    EXPECT_TRUE(logged("Estop Pressed"));
    control("input 1 1");
    poll();
    EXPECT_TRUE(device_->FaultFlags() & NM_FAULT_LIMIT);
    // The axis setting on the card goes to 0 while the limit is active and must return to 2 once
    // it clears, so the hold is not permanent.
    EXPECT_EQ(card_.card().setting(250, device_->CardAxis(0)), 0u);  // axis held
    control("input 1 0");
    poll();
    EXPECT_EQ(card_.card().setting(250, device_->CardAxis(0)), 2u);  // and released
    control("axis-error 1 32");
    // Time stands still unless moved, so a second is added before each poll that has to notice an
    // error word.
    clock.advance(1000);
    poll();
    // The error was injected on card axis 1, but the flags are ordered by logical axis, hence the
    // conversion before the shift.
    EXPECT_TRUE(device_->FaultFlags() & (NM_FAULT_FOLLOWING << device_->LogicalAxis(1)));
    // The same error word arrives twice and may be logged once.
    for (int round = 0; round < 2; ++round) {
        control("misc-error 5");
        clock.advance(1000);
        poll();
    }
    EXPECT_EQ(count_logged("Misc. Error: 0x5 (new = 0x5)"), 1);
    control("misc-error 7");
    clock.advance(1000);
    poll();
    // Just the bits not seen before count as new: 7 without the bits of 5 leaves 2.
    EXPECT_EQ(count_logged("Misc. Error: 0x7 (new = 0x2)"), 1);
}

TEST_F(DeviceIo, SpindleOverloadIsReportedOnceUntilItsInputChanges) {
    static platform::ManualClock clock(10000, false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    NMConfig c;
    c.inMap[115] = 3;
    use(c);
    control("input 2 1");
    // The overload time starts at this poll, at 10000. Nothing may be reported at 14999, the
    // report is due at 15000, and another 6000 must not bring a second one.
    poll();
    clock.advance(4999);
    poll();
    EXPECT_EQ(count_logged("Spindle Load Exceeded"), 0);
    clock.advance(1);
    poll();
    clock.advance(6000);
    poll();
    EXPECT_EQ(count_logged("Spindle Load Exceeded"), 1);
    EXPECT_TRUE(device_->FaultFlags() & NM_FAULT_SPINDLE_LOAD);
    control("input 2 0");
    // This poll has to see the input off; switching off and on between two polls would look like
    // no change, and the report would not be armed again.
    poll();
    control("input 2 1");
    poll();
    clock.advance(5000);
    poll();
    EXPECT_EQ(count_logged("Spindle Load Exceeded"), 2);
}

// Node 5 appears first as an input node of type 1 and then as an output node of type 2. The first
// type stands, one message names the node, and the remaining node 9 is still set up.
TEST_F(DeviceIo, CanNodeListedTwiceWithAnotherTypeIsRefused) {
    NMConfig c;
    c.canInNodes[0] = 5;
    c.canInTypes[0] = 1;
    c.canOutNodes[0] = 5;
    c.canOutTypes[0] = 2;
    c.canOutNodes[1] = 9;
    c.canOutTypes[1] = 2;
    use(c);
    EXPECT_EQ(presenter_.texts(), std::vector<std::string>{"Error: CAN Node Type Mismatch (Node 5)"});
    EXPECT_TRUE(logged("CAN Node 5 set to type 1 (iRet = 0)"));
    EXPECT_TRUE(logged("CAN Node 9 set to type 2 (iRet = 0)"));
}

TEST_F(DeviceIo, InputTimerSetsItsTargetAfterTheDelay) {
    static platform::ManualClock clock(10000, false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    // The fields are the watched bit, the target bit, the delay in milliseconds and the flags.
    // Timer1 cannot be read and is left out, so two timers remain, and the entry after it still
    // loads.
    settings("[NMInTimers]\nTimer0=5 200 1500 1\nTimer1=bad\nTimer2=5 201 100 0x10000\n");
    NMConfig c;
    c.inMap[5] = 4;
    use(c);
    device_->LoadInputTimers();
    EXPECT_EQ(device_->InputTimerCount(), 2u);
    // Shows the device the input in its off state before it is switched on.
    poll();
    control("input 3 1");
    poll();
    // One millisecond short of the delay of 1500; the next step reaches it exactly.
    clock.advance(1499);
    poll();
    EXPECT_FALSE(device_->IsStatusBitSet(200));
    clock.advance(1);
    poll();
    EXPECT_TRUE(device_->IsStatusBitSet(200));
    EXPECT_FALSE(device_->IsStatusBitSet(201));  // flags 0x10000: never set
    control("input 3 0");
    poll();
    // Switching off takes effect at the next poll, without any delay: the clock has not moved.
    EXPECT_FALSE(device_->IsStatusBitSet(200));
}

TEST_F(DeviceIo, PulseTimersHaveFourSlots) {
    // Static: the simulated card's thread may still read the clock it took
    // while the scope below hands the process clock back.
    static platform::ManualClock clock(10000, false);
    platform::ScopedClock scoped(clock);
    for (int bit = 300; bit < 304; ++bit) EXPECT_TRUE(device_->StartPulse(100, bit));
    // The four pulses above hold all slots, so a fifth bit is refused.
    EXPECT_FALSE(device_->StartPulse(100, 304));
    EXPECT_TRUE(device_->StartPulse(200, 301));  // re-armed in its own slot
    device_->SetStatusBit(310, true);
    EXPECT_TRUE(device_->StartPulse(100, 310));  // already on: nothing to time
    // Bit 300 is due now. Bit 301 was armed anew for 200 and must still be off, which shows that
    // the later call replaced its time.
    clock.advance(100);
    device_->FirePulses();
    EXPECT_TRUE(device_->IsStatusBitSet(300));
    EXPECT_FALSE(device_->IsStatusBitSet(301));
    EXPECT_TRUE(device_->CancelPulse(301));
    // The first cancel freed the slot, so there is nothing left to cancel.
    EXPECT_FALSE(device_->CancelPulse(301));
}

TEST_F(DeviceIo, SpeedMapInterpolatesBetweenItsEntries) {
    NMConfig c;
    c.maxSpindleSpeed = 5000;
    use(c);
    device_->LoadSpeedMap();  // no entries: through the midpoint (2500, 8000)
    // The default line falls from 16000 at speed 0 through 8000 at 2500, so 1250 gives 12000.
    EXPECT_EQ(device_->SpeedToOutput(0), 16000u);
    EXPECT_EQ(device_->SpeedToOutput(1250), 12000u);
    EXPECT_EQ(device_->SpeedToOutput(2500), 8000u);
    // Beyond the maximum speed the output stops at 1, not at 0.
    EXPECT_EQ(device_->SpeedToOutput(9000), 1u);
    settings("[Settings]\nMapEntry0=1000 10000\nMapEntry1=3000 4000\n");
    // The map is held in memory, so new settings count from this call on.
    device_->LoadSpeedMap();
    // Speed 500 lies halfway between 16000 at 0 and 10000 at 1000. Between the entries, 2000 gives
    // 7000, halfway from 10000 to 4000.
    EXPECT_EQ(device_->SpeedToOutput(500), 13000u);
    EXPECT_EQ(device_->SpeedToOutput(2000), 7000u);
    // 4000 is halfway from the last entry to the maximum of 5000; a line from 4000 down to 1
    // passes 2000.5 there, and 2001 is expected.
    EXPECT_EQ(device_->SpeedToOutput(4000), 2001u);
}

TEST_F(DeviceIo, SpindleStopDelayKeepsTheRotatingBitOn) {
    static platform::ManualClock clock(10000, false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    NMConfig c;
    c.inMap[113] = 1;
    c.spindleStopDelay = 2000;
    use(c);
    control("input 0 1");
    poll();
    EXPECT_TRUE(device_->IsStatusBitSet(222));
    control("input 0 0");
    // The stop delay runs from this poll, the first to see the input off; bit 222 stays on for
    // 1999 of the 2000 milliseconds and drops at the last one.
    poll();
    clock.advance(1999);
    poll();
    EXPECT_TRUE(device_->IsStatusBitSet(222));
    clock.advance(1);
    poll();
    EXPECT_FALSE(device_->IsStatusBitSet(222));
}

TEST_F(DeviceIo, IncidentFileLineByLine) {
    device_->DumpDebugDetail();
    std::ifstream in(folder_ / "DebugDetail.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // These are beginnings of lines, not whole lines, because the time of the incident and the
    // buffer identifiers vary. The order is part of the check.
    const std::vector<std::string> starts = {"+++++++++++++++++++++++++++++++++++++++++",
                                             "Incident @ ",
                                             "CurBlock:           0",
                                             "CurMovesBuffered:   0",
                                             "CurMovesQueued:     0",
                                             "CurMoveType:        0",
                                             "QueuesSwapped:      0",
                                             "PauseStatus:        0",
                                             "PauseRequested:     0",
                                             "SnglStepPauseReq:   0",
                                             "FeedHoldRequested:  0",
                                             "ResumeFromPOrF:     0",
                                             "PausedWithCommand:  0",
                                             "LastSent MoveID:    -1",
                                             "Completed:          0",
                                             "InFeedHold:         0",
                                             "BufferSpace:        0",
                                             "FROFactor:          1",
                                             "JogFactor:          1",
                                             "GoPending:          0",
                                             "CompTables:         0",
                                             "MoveBufferID(0):    ",
                                             "MoveBufferID(1):    ",
                                             "MoveBufferID(2):    ",
                                             "MoveBufferID(3):    ",
                                             "InputState:         0x00000000",
                                             "Axis0 Err:          0"};
    // An ASSERT, because the loop below indexes lines by the length of this list.
    ASSERT_GE(lines.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    // The last line is checked by itself, so the number of lines in between may vary.
    EXPECT_EQ(lines.back(), "RT Queue Depth:     0");
}

TEST_F(DeviceIo, IncidentFileGoesToTheDataFolderWhenTheProgramFolderIsReadOnly) {
    const auto data = card_.folder() / "data";
    std::filesystem::create_directories(data);
    // Changes a copy of the current folders, so the program folder still points to the machine
    // folder while the data folder moves away.
    MachineFolders folders = app_settings().Folders();
    folders.dataFolder = data.string() + "/";
    app_settings().SetFolders(folders);
    platform::set_folder_writable_check([&](const std::filesystem::path&) { return false; });
    device_->DumpDebugDetail();
    // The check is replaced for the whole process, so the standard one returns right after the
    // dump, before any expectation.
    platform::set_folder_writable_check({});
    EXPECT_TRUE(std::filesystem::exists(data / "DebugDetail.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "DebugDetail.txt"));
}

}  // namespace
}  // namespace nextmove::testing
