/*
 * Models three independent counters behind a four-register interface. A write to index 3 programs
 * a counter, latches its count or runs the read-back command, while writes to 0-2 supply count
 * bytes that wait as pending until the next clock pulse loads them. Reads hand out a latched
 * status first, then the latched or live count. Programming wipes a counter's state, so its count
 * has to be written after the control word.
 */
#include "hwsim/pravocard/timer8254.h"

namespace hwsim::pravo {

Timer8254::Timer8254() = default;

void Timer8254::write(int index, std::uint8_t value) {
    if (index == 3) {
        const int select = value >> 6;
        if (select == 3) {
            read_back(value);
        } else if (((value >> 4) & 3) == 0) {  // counter latch command
            Counter& c = counters_[select];
            // A second latch before the first is read out is ignored, so the host still gets the
            // count from the first one.
            if (!c.count_latched) {
                c.count_latched = true;
                c.latched_count = c.value;
            }
        } else {
            program(select, value);
        }
        return;
    }
    if (index >= 0 && index < 3) write_count(counters_[index], value);
}

std::uint8_t Timer8254::read(int index) {
    if (index < 0 || index > 2) return 0xFF;  // the control word cannot be read
    Counter& c = counters_[index];
    // With both latched, the status goes out first and the count latch stays for the reads that
    // follow.
    if (c.status_latched) {
        c.status_latched = false;
        return c.latched_status;
    }
    return read_count_byte(c);
}

void Timer8254::program(int n, std::uint8_t control) {
    Counter& c = counters_[n];
    // Starting from a fresh Counter also drops old latches and a half-finished two-byte transfer,
    // so the next byte counts as a low byte.
    c = Counter{};
    // The top two bits only selected the counter; status_of puts OUT and the null count flag in
    // their place.
    c.control = static_cast<std::uint8_t>(control & (faulty_ ? 0x3E : 0x3F));
    // Programming sets OUT low in mode 0 and high in the other modes and
    // stops the counter: it counts again once it is given a count.
    c.out = c.mode() != 0;
    c.null_count = true;
}

void Timer8254::read_back(std::uint8_t command) {
    // Both latch bits are active low: 0xC2 latches count and status of counter 0, 0xE2 only its
    // status.
    const bool latch_count = (command & 0x20) == 0;
    const bool latch_status = (command & 0x10) == 0;
    for (int n = 0; n < 3; ++n) {
        if ((command & (2 << n)) == 0) continue;
        Counter& c = counters_[n];
        if (latch_status && !c.status_latched) {
            c.status_latched = true;
            c.latched_status = status_of(c);
        }
        if (latch_count && !c.count_latched) {
            c.count_latched = true;
            c.latched_count = c.value;
        }
    }
}

void Timer8254::write_count(Counter& c, std::uint8_t value) {
    switch (c.rw_mode()) {
    case 1: c.reload = value; break;
    case 2: c.reload = static_cast<std::uint16_t>(value << 8); break;
    case 3:
        if (!c.write_high) {
            c.low_written = value;
            c.write_high = true;
            return;  // the count takes effect with its high byte
        }
        c.write_high = false;
        // Writing 0x34 and then 0x12 gives 0x1234.
        c.reload = static_cast<std::uint16_t>(c.low_written | (value << 8));
        break;
    default: return;
    }
    c.null_count = true;
    c.count_pending = true;
    if (c.mode() == 0) c.out = false;  // writing a new count restarts mode 0
}

std::uint8_t Timer8254::status_of(const Counter& c) const {
    return static_cast<std::uint8_t>((c.out ? 0x80 : 0) | (c.null_count ? 0x40 : 0) | c.control);
}

std::uint8_t Timer8254::read_count_byte(Counter& c) {
    const std::uint16_t count = c.count_latched ? c.latched_count : c.value;
    std::uint8_t byte = 0;
    switch (c.rw_mode()) {
    case 1:
        byte = static_cast<std::uint8_t>(count);
        c.count_latched = false;
        break;
    case 2:
        byte = static_cast<std::uint8_t>(count >> 8);
        c.count_latched = false;
        break;
    default:
        byte = static_cast<std::uint8_t>(c.read_high ? count >> 8 : count);
        // A two-byte count keeps its latch until the high byte is read, so both halves come from
        // the same moment.
        if (c.read_high) c.count_latched = false;
        c.read_high = !c.read_high;
        break;
    }
    return byte;
}

bool Timer8254::counting(int n) const {
    const Counter& c = counters_[n];
    const int mode = c.mode();
    if (mode != 0 && mode != 2) return false;
    if (c.count_pending) return true;
    // Mode 0 is finished once OUT is high; mode 2 goes on for as long as it is armed.
    return c.armed && (mode == 2 || !c.out);
}

bool Timer8254::clock(int n) {
    Counter& c = counters_[n];
    const int mode = c.mode();
    if (mode != 0 && mode != 2) return false;
    if (c.count_pending) {  // the first pulse after a count's write loads it
        c.value = c.reload;
        c.count_pending = false;
        c.null_count = false;
        c.armed = true;
        return false;
    }
    if (!c.armed) return false;
    if (mode == 0) {
        // A loaded 0 wraps to 65535, so it takes 65536 pulses to reach 0 again. Pulses after the
        // end keep counting down, but OUT stays high.
        c.value = static_cast<std::uint16_t>(c.value - 1);
        if (c.value == 0) c.out = true;
        return false;
    }
    // Mode 2: OUT goes low for one pulse when the count reaches 1, then reloads.
    if (c.value == 1) {
        // A reload of 3 runs 3, 2, 1 and back to 3, which gives one step pulse every three clocks.
        c.value = c.reload;
        return true;
    }
    c.value = static_cast<std::uint16_t>(c.value - 1);
    return false;
}

}  // namespace hwsim::pravo
