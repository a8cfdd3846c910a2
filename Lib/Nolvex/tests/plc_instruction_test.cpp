// The soft PLC's instructions run on a block of memory without its thread:
// programs are assembled word by word and scanned at chosen times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Lib/Nolvex/plc/plc_logic.h"
#include "Lib/Nolvex/plc/plc_operands.h"
#include "Lib/Nolvex/tests/plc_assembler.h"

namespace nolvex::plc {
namespace {

using namespace assemble;

// Runs assembled programs directly on a PlcMemory block: load puts the words and tables in place,
// and scan advances the timers and executes the program once. Results are read from the data areas
// and from the logic object, which holds the result of logic operation (RLO), the stack, the
// timers and the resume place. Both objects live through a whole case, so bits, counts and edges
// carry over from scan to scan.
class PlcProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<PlcMemory> memory = std::make_unique<PlcMemory>();
    PlcLogic logic;
    // A reference into *memory, so memory must stay declared above it: members are initialised in
    // the order of declaration.
    PlcDataImage& d = memory->data;

    void load(const std::vector<uint32_t>& words) {
        // Copies 4 bytes per word without clearing what follows; a longer program loaded earlier
        // leaves its tail behind, and wordCount is what marks the end. The words must fit into the
        // program memory, as nothing here checks it.
        std::memcpy(memory->words, words.data(), words.size() * 4);
        memory->wordCount = static_cast<int32_t>(words.size());
        // Each entry holds its own index, so a table instruction returns the index it worked out,
        // and a test can read the addressing straight from the result. The byte table keeps only
        // the low 8 bits.
        for (int i = 0; i < kPlcTableEntries; ++i) {
            memory->conversionTable[i] = static_cast<uint16_t>(i);
            memory->byteTable[i] = static_cast<uint8_t>(i);
        }
        // Comes last, so that the logic takes over the tables after they are filled.
        take_tables(*memory, logic);
    }
    // The time is in milliseconds and comes from the caller, which makes timer tests repeatable
    // without waiting. Timers advance before the program runs, so a timer instruction sees the
    // time of its own scan.
    void scan(uint32_t now = 0) {
        update_timers(*memory, logic, now);
        execute_program(*memory, logic);
    }
    // Words lie in the data area low byte first: the bytes 0x3C, 0x02 read as 0x023C.
    uint16_t d16(int address) const { return d.data[address] | (d.data[address + 1] << 8); }
    void set_d16(int address, uint16_t value) {
        d.data[address] = value & 0xFF;
        d.data[address + 1] = value >> 8;
    }
};

TEST_F(PlcProgramTest, AreasSitAtTheirOffsetsAndOutOfAreaOperandsReadZero) {
    struct Case {
        uint8_t area;
        size_t offset;
        uint32_t size;
    };
    // The areas follow each other without gaps: inputs at 66008 take 128 bytes and end at 66136,
    // where the outputs start, and so on up to the data at 67800. Moving or resizing one shifts
    // those behind it.
    const Case cases[] = {{kInputs, 66008, 128}, {kOutputs, 66136, 128},  {kMarkers, 66776, 1024},
                          {kStatus, 66264, 256}, {kCommands, 66520, 256}, {kData, 67800, 2048}};
    auto* base = reinterpret_cast<uint8_t*>(memory.get());
    for (const Case& c : cases) {
        const AreaSpan span = area_span(d, c.area);
        EXPECT_EQ(span.bytes - base, static_cast<ptrdiff_t>(c.offset)) << int(c.area);
        EXPECT_EQ(span.size, c.size) << int(c.area);
    }
    // A number that names no area yields an empty span, so each access through it is out of range.
    EXPECT_EQ(area_span(d, 7).size, 0u);

    d.data[2047] = 0x12;
    // Four bytes are asked for from the last byte of the area: the first gives 0x12 and the other
    // three count as 0.
    EXPECT_EQ(read_value(d, mem(kData, 2047), 4), 0x12u) << "bytes past the area read 0";
    // Only the low byte 0xEF still fits; 0xBE is dropped and must not reach forcedInputs.
    write_value(d, mem(kData, 2047), 2, 0xBEEF);
    EXPECT_EQ(d.data[2047], 0xEF);
    EXPECT_EQ(d.forcedInputs[0], 0) << "a write stops at the area's end";
    write_value(d, constant(5), 1, 9);  // constants are never written
    d.inputs[127] = 0xFF;
    EXPECT_TRUE(read_bit(d, bit(LOAD, kInputs, 127, 7)));
    EXPECT_FALSE(read_bit(d, bit(LOAD, kInputs, 128, 0)));
    // The bit number has four bits in the word, so 8 can be encoded although a byte ends at bit 7.
    // All bits of this byte are set, so wrapping round to bit 0 would read true.
    EXPECT_FALSE(read_bit(d, bit(LOAD, kInputs, 127, 8)));
    EXPECT_FALSE(read_bit(d, bit(LOAD, kData, 0, 0))) << "the data area takes words only";
}

TEST_F(PlcProgramTest, LoadOutPairsCopyInputsToOutputsEveryScan) {
    load({bit(LOAD, kInputs, 0, 0), bit(OUT, kOutputs, 0, 0), bit(LOAD, kInputs, 5, 3), bit(OUT, kOutputs, 9, 6),
          bit(LOAD, kInputs, 5, 3), bit(OUT, kStatus, 0, 0)});
    // On, off and on again, so the coils have to clear their bits as well as set them.
    for (uint8_t round : {1, 0, 1}) {
        d.inputs[0] = round;
        d.inputs[5] = round << 3;
        scan();
        EXPECT_EQ(d.outputs[0], round);
        EXPECT_EQ(d.outputs[9], round << 6);
        EXPECT_EQ(d.status[0], 0) << "status bits are never written";
    }
}

// Inputs I0.0 = a, I0.1 = b; the program ends in OUT O0.0.
struct LogicCase {
    const char* name;
    std::vector<uint32_t> body;
    // The index is the input byte itself: a is bit 0 and b is bit 1, so index 1 means a alone and
    // index 2 means b alone.
    bool expected[4];  // for (a, b) = 00, 10, 01, 11
};

TEST_F(PlcProgramTest, BitLogicTruthTables) {
    const uint32_t a = bit(LOAD, kInputs, 0, 0);
    const auto b = [](uint8_t code) { return bit(code, kInputs, 0, 1); };
    const uint32_t out = bit(OUT, kOutputs, 0, 0);
    // The last two rows use the stack: the PUSH form sets a aside and loads b, or its inverse, as
    // a new result, and the block instruction joins the two. For a OR NOT b only a = 0, b = 1
    // gives 0.
    const LogicCase cases[] = {
        {"AND", {a, b(AND), out}, {0, 0, 0, 1}},
        {"AND_NOT", {a, b(AND_NOT), out}, {0, 1, 0, 0}},
        {"OR", {a, b(OR), out}, {0, 1, 1, 1}},
        {"OR_NOT", {a, b(OR_NOT), out}, {1, 1, 0, 1}},
        {"LOAD_NOT", {bit(LOAD_NOT, kInputs, 0, 0), out}, {1, 0, 1, 0}},
        {"OUT_NOT", {a, bit(OUT_NOT, kOutputs, 0, 0)}, {1, 0, 1, 0}},
        {"PUSH and AND_BLOCK", {a, b(PUSH_LOAD), bit(AND_BLOCK, 0, 0, 0), out}, {0, 0, 0, 1}},
        {"PUSH_NOT and OR_BLOCK", {a, b(PUSH_LOAD_NOT), bit(OR_BLOCK, 0, 0, 0), out}, {1, 1, 0, 1}},
    };
    for (const LogicCase& c : cases) {
        load(c.body);
        for (int inputs = 0; inputs < 4; ++inputs) {
            d.inputs[0] = static_cast<uint8_t>(inputs);
            // Clears the bit under test and sets the other seven, so a 1 in bit 0 comes from this
            // scan and a coil that writes the whole byte is noticed.
            d.outputs[0] = 0xFE;
            scan();
            EXPECT_EQ(d.outputs[0] & 1, c.expected[inputs]) << c.name << " inputs " << inputs;
            EXPECT_EQ(d.outputs[0] & 0xFE, 0xFE) << c.name << ": other bits stay";
        }
    }
}

TEST_F(PlcProgramTest, SetAndResetCoilsActOnlyWhenEnabled) {
    // I0.0 sets M3.2 and I0.1 resets it; bit 2 makes the byte 4. With both inputs off neither coil
    // acts, which is what holds the bit.
    load({bit(LOAD, kInputs, 0, 0), bit(SET_BIT, kMarkers, 3, 2), bit(LOAD, kInputs, 0, 1),
          bit(RESET_BIT, kMarkers, 3, 2)});
    d.inputs[0] = 0;
    scan();
    EXPECT_EQ(d.markers[3], 0);
    d.inputs[0] = 1;
    scan();
    EXPECT_EQ(d.markers[3], 4);
    d.inputs[0] = 0;
    scan();
    EXPECT_EQ(d.markers[3], 4) << "held";
    // The value 2 is I0.1 alone, so only the reset is enabled.
    d.inputs[0] = 2;
    scan();
    EXPECT_EQ(d.markers[3], 0);
}

TEST_F(PlcProgramTest, SkipAndMasterControlSteerTheCoils) {
    // I0.0 on. SKIP 1 (enabled) passes over one coil; the second acts.
    const uint32_t on = bit(LOAD, kInputs, 0, 0);
    d.inputs[0] = 1;
    // The parameter counts coils: O0.0 is passed over and O0.1 acts, giving 2.
    load({on, op(SKIP, 1), bit(OUT, kOutputs, 0, 0), bit(OUT, kOutputs, 0, 1), op(SKIP_END)});
    scan();
    EXPECT_EQ(d.outputs[0], 2);

    // SKIP 0 silences every coil until SKIP_END.
    d.outputs[0] = 0;
    // O0.2 comes after SKIP_END and acts again, giving 4.
    load({on, op(SKIP, 0), bit(OUT, kOutputs, 0, 0), bit(OUT, kOutputs, 0, 1), op(SKIP_END), bit(OUT, kOutputs, 0, 2)});
    scan();
    EXPECT_EQ(d.outputs[0], 4);

    // Master control off for two coils: OUT resets and OUT_NOT sets as if the
    // result were 0, SET keeps nothing set; the third coil acts again.
    d.outputs[0] = 0x01;
    d.inputs[1] = 0;
    // Input byte 1 is 0, so master control takes hold for the next two coils. I0.0 is loaded after
    // it and is on, yet they act as if it were off: O0.0 goes from 1 to 0 and O0.1 is set. O0.2
    // follows the real result, so the byte becomes 0x06.
    load({bit(LOAD, kInputs, 1, 0), op(MASTER_CONTROL, 2), on, bit(OUT, kOutputs, 0, 0), bit(OUT_NOT, kOutputs, 0, 1),
          bit(OUT, kOutputs, 0, 2), op(MASTER_CONTROL_END)});
    scan();
    EXPECT_EQ(d.outputs[0], 0x02 | 0x04);

    // A functional instruction that is not enabled leaves "no result", so the
    // coil after it does nothing.
    d.outputs[0] = 0x01;
    d.inputs[0] = 0;
    load({on, op(ADD, 1), constant(1), constant(2), mem(kData, 0), bit(OUT, kOutputs, 0, 0)});
    scan();
    // "No result" is a state of its own, not 0: with an RLO of 0 the OUT would have cleared O0.0.
    // The ADD must also step over its three operand words, or they would be run as instructions.
    EXPECT_EQ(logic.rlo, kRloNoResult);
    EXPECT_EQ(d.outputs[0], 0x01);
}

TEST_F(PlcProgramTest, HaltEndsTheScanAndResumeJumpContinuesAfterIt) {
    d.inputs[0] = 1;
    // Counted from 0, HALT is word 3 and END_SCAN is word 8. The resume place is such a word
    // index.
    load({bit(LOAD, kInputs, 0, 0), op(RESUME_JUMP), bit(OUT, kOutputs, 0, 0), op(HALT), bit(OUT, kOutputs, 0, 1),
          op(47), op(51), bit(OUT, kOutputs, 0, 2), op(END_SCAN), bit(OUT, kOutputs, 0, 3)});
    scan();
    EXPECT_EQ(d.outputs[0], 0x01);
    // HALT stores the index of the word after itself.
    EXPECT_EQ(logic.resume, 4u);
    d.outputs[0] = 0;
    scan();  // RESUME_JUMP goes past the first OUT to where the halt left off
    // The jump goes to word 4, so O0.1 and O0.2 are set and O0.0 is not; O0.3 lies behind the end
    // of the scan.
    EXPECT_EQ(d.outputs[0], 0x06) << "no-operation codes pass, opcode 46 ends the scan";
    // Unlike HALT, END_SCAN stores its own index.
    EXPECT_EQ(logic.resume, 8u);
    // With the stored place cleared first, the jump has nowhere to go and the program runs
    // straight on to its last word.
    load({op(RESUME_CLEAR), op(RESUME_JUMP), bit(LOAD, kInputs, 0, 0), bit(OUT, kOutputs, 1, 0)});
    scan();
    EXPECT_EQ(d.outputs[1], 1);
    EXPECT_EQ(logic.resume, 0u) << "a whole scan";
}

TEST_F(PlcProgramTest, FixedTimerFiresAfterItsPresetAndResetsWhenDisabled) {
    d.inputs[0] = 1;
    // The preset is in the parameter of the word after the instruction, here 20, and the elapsed
    // count goes to D10 and D11.
    load({bit(LOAD, kInputs, 0, 0), op(FIXED_TIMER, 5), op(0, 20), mem(kData, 10), bit(OUT, kOutputs, 0, 0)});
    uint32_t fired_at = 0;
    // Scans every 10 ms and stops at the first one with the coil on; fired_at is 0 until then.
    for (uint32_t now = 1000; now <= 3000 && !fired_at; now += 10) {
        scan(now);
        if (d.outputs[0] & 1) fired_at = now - 1000;
    }
    // A preset of 20 stands for about 1000 ms, 50 ms a step. The window allows for the 10 ms
    // between scans.
    EXPECT_GE(fired_at, 990u);
    EXPECT_LE(fired_at, 1020u);
    d.inputs[0] = 0;
    // One scan with the input off is enough to clear the count, the timer's flag and the coil.
    scan(4000);
    EXPECT_EQ(d16(10), 0);
    EXPECT_FALSE(logic.timers[5].enabled);
    EXPECT_EQ(d.outputs[0] & 1, 0);
}

TEST_F(PlcProgramTest, TimerAccumulatorCountsMillisecondsAndStopsNear64000) {
    d.inputs[0] = 1;
    set_d16(0, 1300);  // a preset above 1280 never expires
    // This timer reads its preset from D0 and keeps its count in the next word, D2, whereas
    // FIXED_TIMER counts in its operand word itself.
    load({bit(LOAD, kInputs, 0, 0), op(TIMER, 127), mem(kData, 0), bit(OUT, kOutputs, 0, 0)});
    uint32_t now = 500;
    for (; now <= 2500; now += 10) scan(now);
    EXPECT_NEAR(d16(2), 2000, 30);
    for (; now <= 70000; now += 10) scan(now);
    // The count has to stop before a 16-bit word overflows at 65536: the scans cover 69500 ms,
    // which would wrap round. Steps of about 10 ms mean that it stops just past 64000.
    EXPECT_GE(d16(2), 64000);
    EXPECT_LT(d16(2), 64020);
    EXPECT_EQ(d.outputs[0] & 1, 0);
    // 128 is the first number beyond the range; its count would be in D6, one word after D4.
    load({bit(LOAD, kInputs, 0, 0), op(TIMER, 128), mem(kData, 4)});
    scan(now);
    EXPECT_EQ(d16(6), 0) << "timer numbers above 127 do nothing";
}

TEST_F(PlcProgramTest, TimersAbove127LeaveTheRloAlone) {
    // A disabled ADD leaves "no result", under which a coil keeps its bit.
    const std::vector<uint32_t> disabled_add = {bit(LOAD, kInputs, 0, 0), op(ADD, 1), constant(1), constant(1),
                                                mem(kData, 20)};
    // The two forms differ in length, as FIXED_TIMER has a preset word of its own. Both must be
    // stepped over completely even when the timer number is refused.
    for (const auto& timer : {std::vector<uint32_t>{op(TIMER, 200), mem(kData, 10)},
                              std::vector<uint32_t>{op(FIXED_TIMER, 200), op(0, 1), mem(kData, 10)}}) {
        std::vector<uint32_t> program = disabled_add;
        program.insert(program.end(), timer.begin(), timer.end());
        program.push_back(bit(OUT, kOutputs, 0, 1));
        load(program);
        d.outputs[0] = 0x02;
        scan(1000);
        // Checked besides the coil, since an RLO of 1 would leave the bit set too.
        EXPECT_EQ(logic.rlo, kRloNoResult);
        EXPECT_EQ(d.outputs[0], 0x02) << "the coil after the timer stays as it was";
    }
}

TEST_F(PlcProgramTest, CounterUpToItsPresetThenBackToTheStart) {
    set_d16(0, 0x0003);  // preset 3 in BCD
    // The preset is in D0 and the count in the word after it, D2.
    load({bit(LOAD, kInputs, 0, 0), op(COUNTER), mem(kData, 0), bit(OUT, kOutputs, 0, 0)});
    const int expected_count[] = {1, 2, 3, 0};
    const int expected_on[] = {0, 0, 1, 0};
    // Each round is one rising edge. The third brings the count to the preset 3 and turns the coil
    // on; the fourth starts again from 0.
    for (int edge = 0; edge < 4; ++edge) {
        d.inputs[0] = 1;
        scan();
        scan();  // holding the input counts once
        EXPECT_EQ(d16(2), expected_count[edge]) << edge;
        EXPECT_EQ(d.outputs[0] & 1, expected_on[edge]) << edge;
        d.inputs[0] = 0;
        // A scan with the input off is needed between counts, or the next one would not be seen as
        // a new edge.
        scan();
        EXPECT_EQ(logic.rlo, kRloNoResult);
    }
    // Bit 0 of the stack is the reset. The input rises in the same scan and would make the count
    // 1, so 0 shows that the reset wins.
    logic.stack = 1;  // reset input
    d.inputs[0] = 1;
    scan();
    EXPECT_EQ(d16(2), 0);
    EXPECT_EQ(logic.rlo, 0);
}

// Functional instructions: I0.0 enables; the stack holds the condition
// inputs; D bytes before and after, and the result.
struct FunctionCase {
    const char* name;
    uint16_t stack;
    std::vector<uint32_t> words;
    std::vector<uint8_t> data_before;  // D0..
    // Only the bytes listed are compared; with an empty list the row checks the RLO alone.
    std::vector<uint8_t> data_after;   // D0.., compared byte for byte
    // What 1 means depends on the instruction: ADD reports an overflow or a bad length with it,
    // COMPARE_BINARY a true "less", and CONSTANT leaves it at 1 after a normal run.
    uint16_t rlo;
};

TEST_F(PlcProgramTest, FunctionalInstructionsTable) {
    const uint32_t D0 = mem(kData, 0), D1 = mem(kData, 1), D2 = mem(kData, 2), D4 = mem(kData, 4);
    // Some rows traced: 200 + 100 = 300 is 256 + 44, so one byte keeps 44 and the RLO reports the
    // overflow. 300 * 3 = 900 is 0x0384, stored as 0x84, 0x03. CONVERT_LONG with stack 6 reads
    // 0x12 as BCD 12 and negates it to 0xF4. DATA_SEARCH looks at 3 entries and returns the first
    // match counted from 0, so a 7 in D3 is not found. From position 7 to 2 of 8 is 3 steps
    // forward against 5 back.
    const FunctionCase cases[] = {
        {"ADD wraps and reports", 0, {op(ADD, 1), constant(200), constant(100), D4}, {}, {0, 0, 0, 0, 44}, 1},
        {"ADD 2 bytes", 0, {op(ADD, 2), D0, constant(300), D2}, {0x10, 0x01}, {0x10, 0x01, 0x3C, 0x02}, 0},
        {"ADD bad length", 0, {op(ADD, 3), constant(1), constant(1), D0}, {}, {0}, 1},
        {"SUBTRACT below zero", 0, {op(SUBTRACT, 1), constant(1), constant(2), D0}, {}, {0xFF}, 1},
        {"MULTIPLY", 0, {op(MULTIPLY, 2), constant(300), constant(3), D0}, {}, {0x84, 0x03}, 0},
        {"DIVIDE by zero writes nothing", 0, {op(DIVIDE, 1), constant(9), constant(0), D0}, {7}, {7}, 1},
        {"DIVIDE", 0, {op(DIVIDE, 1), constant(9), constant(2), D0}, {}, {4}, 0},
        {"reset input", 1, {op(ADD, 1), constant(1), constant(1), D0}, {7}, {7}, 0},
        {"CONSTANT", 0, {op(CONSTANT, 2), op(0, 0x1234), D0}, {}, {0x34, 0x12}, 1},
        {"COMPARE_BINARY less", 0, {op(COMPARE_BINARY, 1), constant(3), constant(4)}, {}, {}, 1},
        {"CONVERT to BCD", 0, {mem(kData, 0, CONVERT), D1}, {45}, {45, 0x45}, 0},
        {"CONVERT over 99", 0, {mem(kData, 0, CONVERT), D1}, {100, 9}, {100, 9}, 1},
        {"CONVERT from BCD", 2, {mem(kData, 0, CONVERT), D1}, {0x45}, {0x45, 45}, 0},
        {"CONVERT invalid BCD", 2, {mem(kData, 0, CONVERT), D1}, {0x4A, 9}, {0x4A, 9}, 1},
        {"CONVERT_LONG 4 bytes", 0, {op(CONVERT_LONG, 4), constant(1234), D0}, {}, {0x34, 0x12, 0, 0}, 0},
        {"CONVERT_LONG negated", 6, {op(CONVERT_LONG, 1), constant(0x12), D0}, {}, {0xF4}, 0},
        {"BCD_ADD", 0, {mem(kData, 0, BCD_ADD), D1, D2}, {0x45, 0x54}, {0x45, 0x54, 0x99}, 0},
        {"BCD_ADD over 99", 0, {mem(kData, 0, BCD_ADD), D1, D2}, {0x50, 0x50, 7}, {0x50, 0x50, 7}, 1},
        {"BCD_SUBTRACT binary constant",
         0,
         {mem(kData, 0, BCD_SUBTRACT), constant(12), D2},
         {0x45},
         {0x45, 0, 0x33},
         0},
        {"BCD_MULTIPLY 2 bytes",
         2,
         {mem(kData, 0, BCD_MULTIPLY), D2, D4},
         {0x12, 0, 0x03, 0},
         {0x12, 0, 0x03, 0, 0x36, 0},
         0},
        {"BCD_DIVIDE by zero", 0, {mem(kData, 0, BCD_DIVIDE), D1, D2}, {0x45, 0, 7}, {0x45, 0, 7}, 1},
        {"BCD_CONSTANT keeps RLO", 0, {op(BCD_CONSTANT, 87), D0}, {}, {0x87}, 1},
        {"COINCIDENCE constant as BCD", 0, {constant(37, COINCIDENCE), D0}, {0x37}, {0x37}, 1},
        {"COMPARE", 0, {constant(40, COMPARE), D0}, {0x39}, {0x39}, 0},
        {"DECODE units and tens", 0, {mem(kData, 0, DECODE), op(0, 0x4211)}, {0x42}, {0x42}, 1},
        {"DECODE without selector", 0, {mem(kData, 0, DECODE), op(0, 0x4200)}, {0x42}, {0x42}, 0},
        {"DATA_SEARCH", 0, {op(DATA_SEARCH, 3), D0, constant(9), D4}, {5, 8, 9, 9}, {5, 8, 9, 9, 2}, 0},
        {"DATA_SEARCH none", 0, {op(DATA_SEARCH, 3), D0, constant(7), D4}, {5, 8, 9, 7}, {5, 8, 9, 7, 0}, 1},
        {"INDEXED_TRANSFER read", 0, {op(INDEXED_TRANSFER, 3), D0, D4, constant(1)}, {5, 8, 9}, {5, 8, 9, 0, 8}, 0},
        {"INDEXED_TRANSFER write", 2, {op(INDEXED_TRANSFER, 3), D0, constant(6), constant(2)}, {5, 8, 9}, {5, 8, 6}, 0},
        {"INDEXED_TRANSFER out of table", 0, {op(INDEXED_TRANSFER, 3), D0, D4, constant(3)}, {5}, {5, 0, 0, 0, 0}, 1},
        {"CODE_CONVERSION", 0, {op(CODE_CONVERSION, 99), constant(0x42), D0}, {}, {0x42}, 0},
        {"CODE_CONVERSION past the table", 0, {op(CODE_CONVERSION, 200), constant(0x99), D0}, {7}, {7}, 1},
        {"TABLE_LOOKUP", 0, {op(TABLE_LOOKUP, 2), op(0, 99), constant(10), D0}, {}, {10, 11}, 0},
        {"TABLE_LOOKUP past the table", 0, {op(TABLE_LOOKUP, 4), op(0, 200), constant(97), D0}, {7}, {7}, 1},
        {"TABLE_LOOKUP length 3", 0, {op(TABLE_LOOKUP, 3), op(0, 99), constant(0), D0}, {7}, {7}, 1},
        {"MASKED_MOVE", 0, {op(MASKED_MOVE, 0x0F), op(0, 0x00), D0, D1}, {0xAB}, {0xAB, 0xA0}, 1},
        {"PARITY even", 2, {mem(kData, 0, PARITY)}, {0x03}, {0x03}, 1},
        {"PARITY odd", 2, {mem(kData, 0, PARITY)}, {0x07}, {0x07}, 0},
        {"ROTATE_CONTROL target", 0, {op(ROTATE_CONTROL, 8), constant(2), constant(6), D0}, {}, {0x06}, 0},
        {"ROTATE_CONTROL steps the short way", 5, {op(ROTATE_CONTROL, 8), constant(7), constant(2), D0}, {}, {0x03}, 1},
        {"ROTATE_CONTROL next position wraps", 2, {op(ROTATE_CONTROL, 8), constant(1), constant(8), D0}, {}, {0x00}, 0},
    };
    for (const FunctionCase& c : cases) {
        // Memory and logic are shared by all rows, so what the previous row wrote to the data area
        // has to go first.
        std::memset(d.data, 0, sizeof d.data);
        std::copy(c.data_before.begin(), c.data_before.end(), d.data);
        d.inputs[0] = 1;
        // Each program starts by loading I0.0, which is on and enables the instruction that
        // follows.
        std::vector<uint32_t> program{bit(LOAD, kInputs, 0, 0)};
        program.insert(program.end(), c.words.begin(), c.words.end());
        load(program);
        // Set after loading and directly before the scan. The leading LOAD replaces the RLO but
        // leaves the stack alone, so these bits reach the instruction as its conditions.
        logic.stack = c.stack;
        scan();
        for (size_t i = 0; i < c.data_after.size(); ++i) EXPECT_EQ(d.data[i], c.data_after[i]) << c.name << " D" << i;
        EXPECT_EQ(logic.rlo, c.rlo) << c.name;
    }
}

TEST_F(PlcProgramTest, CompareBinaryWritesMarkerByteOne) {
    d.inputs[0] = 1;
    // M1 is 1 for equal, 2 for less and 0 for greater. The last pair follows the one that left 2,
    // so it also shows that the old bits are cleared.
    for (auto [a, b, expected] : {std::tuple{3, 3, 1}, {3, 4, 2}, {5, 4, 0}}) {
        load({bit(LOAD, kInputs, 0, 0), op(COMPARE_BINARY, 2), constant(a), constant(b)});
        scan();
        EXPECT_EQ(d.markers[1], expected) << a << " " << b;
    }
}

}  // namespace
}  // namespace nolvex::plc
