// Bit logic, coils and the instructions that steer the scan: master control,
// skip, halt and resume.
#include "Lib/Nolvex/plc/plc_instruction.h"

namespace nolvex::plc {

namespace {

bool bit(Instruction& in) { return read_bit(in.image, in.word(0)); }

// Keeps the low bit of RLO, so "no result" (2) is pushed as 0. The stack is 16 deep; a further
// push drops the oldest bit.
void push(PlcLogic& logic) { logic.stack = static_cast<uint16_t>((logic.stack << 1) | (logic.rlo & 1)); }
// Zeros shift in from the top, so popping an empty stack yields 0.
uint16_t pop(PlcLogic& logic) {
    const uint16_t p = logic.stack & 1;
    logic.stack >>= 1;
    return p;
}

uint32_t halt(Instruction& in) {
    in.logic.halt = true;
    return 1;
}
uint32_t load(Instruction& in) {
    in.logic.rlo = bit(in);
    return 1;
}
uint32_t load_not(Instruction& in) {
    in.logic.rlo = !bit(in);
    return 1;
}
// The operand is 0 or 1, so "no result" (2) ANDed with it becomes a plain 0.
uint32_t and_bit(Instruction& in) {
    in.logic.rlo &= bit(in);
    return 1;
}
uint32_t and_not(Instruction& in) {
    in.logic.rlo &= !bit(in);
    return 1;
}
uint32_t or_bit(Instruction& in) {
    // Bit 0 is masked out first because "no result" (2) would otherwise survive the OR and leave 2
    // or 3 in RLO.
    in.logic.rlo = (in.logic.rlo & 1) | bit(in);
    return 1;
}
uint32_t or_not(Instruction& in) {
    in.logic.rlo = (in.logic.rlo & 1) | !bit(in);
    return 1;
}
// Saves the running result and starts a new block; and_block or or_block later joins the two.
uint32_t push_load(Instruction& in) {
    push(in.logic);
    return load(in);
}
uint32_t push_load_not(Instruction& in) {
    push(in.logic);
    return load_not(in);
}
uint32_t and_block(Instruction& in) {
    in.logic.rlo &= pop(in.logic);
    return 1;
}
uint32_t or_block(Instruction& in) {
    in.logic.rlo = (in.logic.rlo & 1) | pop(in.logic);
    return 1;
}

enum class CoilAction { Nothing, Off, Normal };

// Skip first, then "no result", then master control decide what a coil does.
CoilAction coil_action(PlcLogic& logic) {
    // A limit of 0 or less skips coils until skip_end. With limit 2 the first two coils do
    // nothing; the third ends the skip and is judged by the tests below.
    if (logic.skipOn) {
        if (logic.skipLimit <= 0) return CoilAction::Nothing;
        if (++logic.skipCount <= logic.skipLimit) return CoilAction::Nothing;
        logic.skipOn = false;
    }
    // With no result the bit keeps its value, but master control off still forces the coil.
    if (logic.rlo == kRloNoResult && !logic.masterOff) return CoilAction::Nothing;
    if (logic.masterOff) {
        ++logic.masterCount;
        // With limit 2 the second coil switches master control back on yet is itself still forced
        // off; the third runs normally. A limit of 0 sets no count.
        if (logic.masterLimit > 0 && logic.masterCount >= logic.masterLimit) logic.masterOff = false;
        return CoilAction::Off;
    }
    return CoilAction::Normal;
}

// A coil under master control off acts as if its result were 0: OUT and
// SET_BIT reset their bit, OUT_NOT and RESET_BIT set it.
template <bool OffValue, void (*Rule)(Instruction&, bool)>
uint32_t coil(Instruction& in) {
    switch (coil_action(in.logic)) {
    case CoilAction::Nothing: break;
    case CoilAction::Off: write_bit(in.image, in.word(0), OffValue); break;
    case CoilAction::Normal: Rule(in, in.logic.rlo & 1); break;
    }
    return 1;
}

void out_rule(Instruction& in, bool on) { write_bit(in.image, in.word(0), on); }
void out_not_rule(Instruction& in, bool on) { write_bit(in.image, in.word(0), !on); }
// A result of 0 writes nothing, so the bit stays latched until something else clears it.
void set_rule(Instruction& in, bool on) {
    if (on) write_bit(in.image, in.word(0), true);
}
void reset_rule(Instruction& in, bool on) {
    if (on) write_bit(in.image, in.word(0), false);
}

// The returned length is the jump: at pc 4 with resume 20 it is 16, which lands on word 20. The
// target must lie ahead and inside the program, so the scan cannot loop back. A resume of 0, left
// by a whole scan, fails the test and execution goes to the next word.
uint32_t resume_jump(Instruction& in) {
    const uint32_t next = in.pc + 1;
    const uint32_t resume = in.logic.resume;
    return resume >= next && resume < in.count ? resume - in.pc : 1;
}
uint32_t resume_clear(Instruction& in) {
    in.logic.resume = 0;
    return 1;
}
uint32_t segment(Instruction&) { return 1; }

uint32_t master_control(Instruction& in) {
    PlcLogic& l = in.logic;
    if (l.enabled()) {
        // The old limit and count may stay, since coil_action reads them only while master control
        // is off.
        l.masterOff = false;
    } else {
        l.masterOff = true;
        l.masterLimit = in.parameter();
        l.masterCount = 0;
    }
    return 1;
}
uint32_t master_control_end(Instruction& in) {
    in.logic.masterOff = false;
    in.logic.masterLimit = -1;
    return 1;
}
uint32_t skip(Instruction& in) {
    PlcLogic& l = in.logic;
    // A skip instruction that is not enabled also ends a skip already running.
    l.skipOn = l.enabled();
    if (l.skipOn) {
        l.skipLimit = in.parameter();
        l.skipCount = 0;
    }
    return 1;
}
uint32_t skip_end(Instruction& in) {
    in.logic.skipOn = false;
    in.logic.skipLimit = -1;
    return 1;
}

}  // namespace

Handler bit_handler(uint8_t op) {
    switch (op) {
    case 0: return halt;
    case 1: return load;
    case 2: return load_not;
    case 3: return and_bit;
    case 4: return and_not;
    case 5: return or_bit;
    case 6: return or_not;
    case 7: return push_load;
    case 8: return push_load_not;
    case 9: return and_block;
    case 10: return or_block;
    case 11: return coil<false, out_rule>;
    case 12: return coil<true, out_not_rule>;
    case 39: return resume_jump;
    case 40: return resume_clear;
    case 41: return segment;
    case 42: return master_control;
    case 43: return master_control_end;
    case 44: return skip;
    case 45: return skip_end;
    case 49: return coil<false, set_rule>;
    case 50: return coil<true, reset_rule>;
    default: return nullptr;
    }
}

}  // namespace nolvex::plc
