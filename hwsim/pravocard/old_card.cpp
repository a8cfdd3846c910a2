/*
 * Moves the simulated old card forward on demand, since nothing runs between calls. A call that
 * runs the card turns the elapsed clock time into step-clock pulses, feeds them through the rate
 * counters into the distance counters and so moves the motors. Its own read or write follows, so
 * time already gone is run under the earlier settings. Register accesses ask clock_ whether they
 * run the card, while the position and step inspections catch up regardless. The private helpers
 * take no lock and rely on the calling method holding mutex_.
 */
#include "hwsim/pravocard/old_card.h"

#include "platform/time/clock.h"

namespace hwsim::pravo {

namespace {

constexpr int kPortB = 8;
constexpr int kPortC = 10;
constexpr int kPortA = 12;
constexpr int kSpindle = 15;
constexpr std::uint8_t kInputsIdle = 0x9F;
constexpr std::array<std::uint8_t, OldStepCard::kMotors> kDirectionBits{0x20, 0x10, 0x08};

}  // namespace

OldStepCard::OldStepCard() : clock_(platform::now_ms()) {
    // At power-up both chips stand in mode 0 with no count, OUT low.
}

std::uint32_t OldStepCard::read32(std::size_t offset) {
    // An unaligned or out-of-range offset reads 0 and neither runs the card nor takes the lock;
    // offset 48 is register 12.
    if (offset % 4 != 0 || offset >= kWindowBytes) return 0;
    return read_register(static_cast<int>(offset / 4));
}

void OldStepCard::write32(std::size_t offset, std::uint32_t value) {
    if (offset % 4 != 0 || offset >= kWindowBytes) return;
    write_register(static_cast<int>(offset / 4), static_cast<std::uint8_t>(value));
}

void OldStepCard::write8(std::size_t offset, std::uint8_t value) { write32(offset, value); }

std::uint8_t OldStepCard::read_register(int index) {
    std::lock_guard lock(mutex_);
    // Reading port A is the engine's input scan, the one register access at which a paced card
    // runs.
    if (clock_.runs_at(index == kPortA)) catch_up();
    if (index >= 0 && index < 3) return timers_[0].read(index);
    if (index >= 4 && index < 7) return timers_[1].read(index - 4);
    if (index == kPortA) return input_port();
    return port_value(index);  // no register elsewhere: the card revision reads 0
}

void OldStepCard::write_register(int index, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    if (clock_.runs_at(false)) catch_up();
    // Logged before the dispatch, so writes to indexes without a register appear in the log too.
    write_log_.emplace_back(index, value);
    if (index >= 0 && index < 4) {
        timers_[0].write(index, value);
    } else if (index >= 4 && index < 8) {
        timers_[1].write(index - 4, value);
    } else if (index == kPortB) {
        port_b_ = value;
    } else if (index == kPortC) {
        port_c_ = value;
    } else if (index == kPortA) {
        port_a_ = value;
    } else if (index == kSpindle) {
        spindle_ = value;
    }
}

int OldStepCard::divisor() const { return 16 << (3 - (port_c_ & 3)); }

void OldStepCard::catch_up() {
    const std::uint64_t elapsed = clock_.take_elapsed(platform::now_ms());
    if ((port_a_ & 0x01) == 0 || elapsed == 0) {
        clock_remainder_ = 0;
        return;
    }
    // Pulses per millisecond = 5000 / divisor; keep the fraction for later.
    const std::uint64_t scaled = elapsed * (kStepClockHz / 1000) * 1000 / divisor() + clock_remainder_;
    // The remainder is in thousandths of a pulse: 1 ms at divisor 16 scales to 312,500, which runs
    // 312 pulses and carries 500, so the next millisecond runs 313.
    clock_remainder_ = scaled % 1000;
    run_clock(scaled / 1000);
}

void OldStepCard::run_clock(std::uint64_t pulses) {
    const std::uint64_t first = pulses_;
    // Advanced by the whole batch up front, so the early return below still leaves the power-up
    // count right for later stamps.
    pulses_ += pulses;
    for (std::uint64_t p = 0; p < pulses; ++p) {
        bool any = false;
        for (int m = 0; m < kMotors; ++m) {
            if (!timers_[0].clock(m)) {
                any = any || timers_[0].counting(m);
                continue;
            }
            any = true;
            // Read before the distance counter is clocked, so the pulse that runs the count out
            // still moves the motor. The first pulse loads the count and also steps, which is why
            // a count of 99 gives 100 steps.
            const bool moving = timers_[1].counting(m);
            timers_[1].clock(m);
            if (moving) positions_[m] += (port_a_ & kDirectionBits[m]) ? -1 : 1;
            if (moving && recording_[m]) stamps_[m].push_back({first + p + 1, timers_[0].reload(m)});
        }
        // Distance counters need no check here, because they advance only on a rate counter's
        // pulse.
        if (!any) return;  // nothing is counting: further pulses change nothing
    }
}

std::uint8_t OldStepCard::input_port() const {
    std::uint8_t active = 0;
    for (const CardSwitch& s : switches_) {
        const std::int64_t pos = positions_[s.motor];
        if (s.above ? pos >= s.at : pos <= s.at) active |= s.input_bits;
    }
    // XOR flips each active bit from its idle level, whichever that is: 0x02 active gives 0x9D,
    // while 0x40, which idles low, gives 0xDF.
    return static_cast<std::uint8_t>(kInputsIdle ^ active);
}

std::int64_t OldStepCard::motor_position(int motor) {
    std::lock_guard lock(mutex_);
    // Catches up without asking runs_at, so inspecting a paced card also moves it.
    catch_up();
    return positions_.at(motor);
}

// For index 12 this gives the output byte last written, not the inputs that read_register returns
// there.
std::uint8_t OldStepCard::port(int index) {
    std::lock_guard lock(mutex_);
    return port_value(index);
}

std::uint8_t OldStepCard::port_value(int index) const {
    switch (index) {
    case kPortB: return port_b_;
    case kPortC: return port_c_;
    case kPortA: return port_a_;
    case kSpindle: return spindle_;
    default: return 0;
    }
}

// The motor must be 0 to 2, because input_port indexes positions_ with it directly.
void OldStepCard::add_switch(const CardSwitch& s) {
    std::lock_guard lock(mutex_);
    switches_.push_back(s);
}

void OldStepCard::break_timer(int chip) {
    std::lock_guard lock(mutex_);
    timers_.at(chip).set_faulty(true);
}

std::vector<std::uint8_t> OldStepCard::writes_to(int index) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> values;
    for (const auto& [reg, value] : write_log_) {
        if (reg == index) values.push_back(value);
    }
    return values;
}

void OldStepCard::record_steps(int motor, bool on) {
    std::lock_guard lock(mutex_);
    // Steps already due are run under the previous recording setting before it changes. Stamps
    // gathered earlier stay, and new ones are appended.
    catch_up();
    recording_.at(motor) = on;
}

std::vector<StepStamp> OldStepCard::steps_of(int motor) {
    std::lock_guard lock(mutex_);
    catch_up();
    return stamps_.at(motor);
}

void OldStepCard::pace_with_driver(std::uint32_t longest_gap_ms) {
    std::lock_guard lock(mutex_);
    catch_up();
    clock_.pace_with_driver(longest_gap_ms);
}

void OldStepCard::clear_write_log() {
    std::lock_guard lock(mutex_);
    write_log_.clear();
}

}  // namespace hwsim::pravo
