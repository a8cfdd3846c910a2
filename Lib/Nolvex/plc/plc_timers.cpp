// Timers and the counter: instructions that keep state in the data image
// from scan to scan.
#include "Lib/Nolvex/plc/plc_instruction.h"
#include "Lib/Nolvex/plc/plc_timers.h"

namespace nolvex::plc {

namespace {

constexpr uint32_t kPresetUnitMs = 50;

// Shared by both timer kinds: the accumulator is the word operand `place`
// moved on by `offset` bytes, the preset comes in 50 ms units.
void run_timer(Instruction& in, uint16_t number, uint32_t place, uint32_t offset, uint32_t preset) {
    PlcLogic& l = in.logic;
    // A timer that does not exist leaves everything as it was, the RLO too.
    if (number >= kTimerCount) return;
    l.rlo &= 1;
    PlcTimer& timer = l.timers[number];
    if (!l.enabled()) {
        write_value(in.image, place, 2, 0, offset);
        timer.enabled = false;
        return;
    }
    timer = {true, type_of(place), static_cast<uint16_t>(parameter_of(place) + offset)};
    l.rlo = read_value(in.image, place, 2, offset) >= preset * kPresetUnitMs;
}

}  // namespace

uint32_t timer(Instruction& in) {
    const uint32_t place = in.word(1);
    run_timer(in, in.parameter(), place, 2, read_value(in.image, place, 2));
    return 2;
}

uint32_t fixed_timer(Instruction& in) {
    run_timer(in, in.parameter(), in.word(2), 0, in.parameter(1));
    return 3;
}

// Five bytes at A: preset (4-digit BCD), count, last input.
uint32_t counter(Instruction& in) {
    PlcLogic& l = in.logic;
    const bool down = l.stack_bit(1);
    const uint32_t start = l.stack_bit(2) ? 1 : 0;
    const uint32_t preset = from_bcd(in.read(1, 2), 2);
    uint32_t count = in.read(1, 2, 2);
    const bool last = in.read(1, 1, 4) != 0;
    const bool input = l.rlo & 1;
    if (l.stack_bit(0)) {
        count = down ? preset : start;
        l.rlo = 0;
    } else {
        if (input && !last) {
            if (down)
                count = count > start ? count - 1 : preset;
            else
                count = count < preset ? count + 1 : start;
        }
        if (input)
            l.rlo = down ? count <= start : count >= preset;
        else
            l.rlo = kRloNoResult;
    }
    in.write(1, 2, count, 2);
    in.write(1, 1, input, 4);
    return 2;
}

}  // namespace nolvex::plc
