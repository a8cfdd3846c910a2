/*
 * Simulates a stepper card's byte-wide registers without a thread of its own: motors move only
 * when a call catches up with the clock. The driver fills a 24-bit load word byte by byte, then a
 * strobe write copies it into a channel's rate, distance or control, or into the clock control.
 * Catching up turns elapsed time into ticks, steps the channels and moves the platter's encoder
 * with its motor. Reads then show steps left, inputs and encoder count. Public calls take the
 * mutex; the private helpers expect it held.
 */
#include "hwsim/pravocard/new_card.h"

#include "platform/time/clock.h"

namespace hwsim::pravo {

namespace {

// Register indexes: each register holds one byte and sits at four times its index in the window,
// so 112 is at offset 448.
constexpr int kLoadData = 112;
constexpr int kClockControl = 64;
constexpr int kClockEnable = 160;
constexpr int kRevisionReg = 208;
constexpr int kInputWord = 212;
constexpr int kEncoderLatch = 216;
constexpr int kHighBank = 224;
constexpr int kRearmIndex = 53;
// Bit 26 lies above the 24-bit count, in the latch's fourth byte.
constexpr std::uint32_t kIndexLatched = 0x04000000;
constexpr std::uint32_t kIndexLatchEnable = 0x800;
constexpr std::uint32_t kTicksPerMs = NewStepCard::kStepClockHz / 1000;

std::uint8_t byte_of(std::uint32_t word, int index) { return static_cast<std::uint8_t>(word >> (8 * index)); }

}  // namespace

NewStepCard::NewStepCard() : clock_(platform::now_ms()) {}

void NewStepCard::pace_with_driver(std::uint32_t longest_gap_ms) {
    std::lock_guard lock(mutex_);
    // Time up to this call is still counted under the old pacing.
    catch_up();
    clock_.pace_with_driver(longest_gap_ms);
}

std::uint32_t NewStepCard::read32(std::size_t offset) {
    if (offset % 4 != 0 || offset >= kWindowBytes) return 0;
    return read_register(static_cast<int>(offset / 4));
}

void NewStepCard::write32(std::size_t offset, std::uint32_t value) {
    if (offset % 4 != 0 || offset >= kWindowBytes) return;
    write_register(static_cast<int>(offset / 4), static_cast<std::uint8_t>(value));
}

std::uint8_t NewStepCard::read_register(int index) {
    std::lock_guard lock(mutex_);
    // On a paced card only the input word's first byte runs the motors; reading its other bytes or
    // the high bank does not move them on.
    if (clock_.runs_at(index == kInputWord)) catch_up();
    // These indexes read back each channel's steps left, four bytes a channel, not the load word
    // that writes put there.
    if (index >= kLoadData && index < kLoadData + 4 * kChannels) {
        return byte_of(status_word((index - kLoadData) / 4), (index - kLoadData) % 4);
    }
    if (index >= kRevisionReg && index < kRevisionReg + 4) return byte_of(NewStepCard::kRevision, index - kRevisionReg);
    if (index >= kInputWord && index < kInputWord + 4) return byte_of(input_word(), index - kInputWord);
    if (index >= kEncoderLatch && index < kEncoderLatch + 4) {
        const std::uint32_t latch =
            (static_cast<std::uint32_t>(encoder_) & 0xFFFFFF) | (index_latched_ ? kIndexLatched : 0);
        return byte_of(latch, index - kEncoderLatch);
    }
    if (index == kHighBank) return high_inputs();
    return 0;
}

void NewStepCard::write_register(int index, std::uint8_t value) {
    std::lock_guard lock(mutex_);
    // Time already passed belongs to the old register values, so an unpaced card runs it before
    // the write changes them.
    if (clock_.runs_at(false)) catch_up();
    write_log_.emplace_back(index, value);
    if (index >= kLoadData && index < kLoadData + 3) {
        const int shift = 8 * (index - kLoadData);
        // Replaces one byte and keeps the others: 0x56 written to index 114 turns 0x001234 into
        // 0x561234.
        load_data_ = (load_data_ & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
        return;
    }
    // The clock-control strobe shares its index with channel 4's rate strobe;
    // the card takes it as the clock-control word.
    if (index == kClockControl) {
        clock_control_ = load_data_;
        return;
    }
    if (index >= 0 && index < 16 * kChannels && index % 16 < 3) {
        // The value written to a strobe is ignored; the load word stays and can be strobed again.
        strobe(index);
        return;
    }
    if (index == kRearmIndex) index_latched_ = false;
    if (index >= 0 && index < 256) registers_[index] = value;
}

void NewStepCard::strobe(int index) {
    Channel& ch = channels_[index / 16];
    switch (index % 16) {
    case 0: ch.rate = load_data_; break;
    case 1:
        ch.distance = load_data_;
        // The first step of a new distance comes a full period later. A new rate, by contrast,
        // keeps the ticks already waited.
        ch.phase = 0;
        break;
    default: ch.control = load_data_; break;
    }
}

void NewStepCard::catch_up() {
    // Taken before the enable check, so time with the clock off is dropped and not made up later.
    const std::uint64_t elapsed = clock_.take_elapsed(platform::now_ms());
    if (elapsed == 0) return;
    const std::uint64_t ticks = elapsed * kTicksPerMs;
    if (registers_[kClockEnable] & 1) {
        const std::int64_t before = has_platter_ ? channels_[platter_.channel].position : 0;
        for (int c = 0; c < kChannels; ++c) run_channel(channels_[c], (clock_control_ >> (3 * c)) & 7, ticks);
        if (has_platter_) follow_encoder(before, channels_[platter_.channel].position);
    }
    // Moved on last, since run_channel needs the tick count at the start of the span, and also
    // while the clock is off.
    now_ticks_ += ticks;
}

void NewStepCard::run_channel(Channel& ch, int field, std::uint64_t ticks) {
    // Also keeps the division below from a zero period.
    if (ch.rate == 0 || ch.distance == 0) return;
    // Rate 1000 with field 1 gives a period of 2000 ticks: phase 500 plus 4000 ticks makes two
    // steps and leaves phase 500.
    const std::uint64_t period = static_cast<std::uint64_t>(ch.rate) << field;
    std::uint64_t at = ch.phase + ticks;
    std::uint64_t steps = at / period;
    if (steps > ch.distance) steps = ch.distance;
    const std::int64_t dir = (ch.control & 0x10) ? -1 : 1;
    if (ch.recording) {
        // The phase counts from the last step or the distance strobe, so stamps fall on exact step
        // times however late the catch-up comes.
        const std::uint64_t start = now_ticks_ - ch.phase;
        for (std::uint64_t k = 1; k <= steps; ++k) ch.stamps.push_back({start + k * period, period});
    }
    ch.position += dir * static_cast<std::int64_t>(steps);
    ch.distance -= static_cast<std::uint32_t>(steps);
    ch.phase = ch.distance == 0 ? 0 : at - steps * period;
}

namespace {

// Rounds down where plain division rounds toward zero: with 10000 a turn, -1 gives -1 and not 0,
// so the turn before the index is distinct from the one after it.
std::int64_t turns_below(std::int64_t counts, std::int64_t per_turn) {
    return counts >= 0 ? counts / per_turn : -((-counts + per_turn - 1) / per_turn);
}

}  // namespace

// The encoder counts from the index; an index passed while the latch is
// enabled latches, and the count restarts at every index either way.
void NewStepCard::follow_encoder(std::int64_t from, std::int64_t to) {
    if (from == to) return;
    const std::int64_t per_turn = platter_.counts_per_turn;
    // Counts are measured from the index: with the index at step 10 and 40 counts a step, moving
    // from step 9 to 10 goes from -40 to 0 and passes it.
    const std::int64_t a = (from - platter_.index_at) * platter_.counts_per_step;
    const std::int64_t b = (to - platter_.index_at) * platter_.counts_per_step;
    // Moving up the index is met on reaching a multiple; moving down, on leaving one.
    const bool passed = to > from ? turns_below(b, per_turn) != turns_below(a, per_turn)
                                  : turns_below(a - 1, per_turn) != turns_below(b - 1, per_turn);
    if (passed && (channels_[platter_.channel].control & kIndexLatchEnable)) index_latched_ = true;
    // Wraps into 0 to per_turn - 1, also below the index: -400 becomes 9600 of 10000.
    encoder_ = static_cast<std::int32_t>(b - turns_below(b, per_turn) * per_turn);
}

void NewStepCard::fit_encoder(const NewCardEncoder& encoder) {
    std::lock_guard lock(mutex_);
    catch_up();
    // A bad encoder is ignored and the earlier fitting stays; a turn of zero counts would divide
    // by zero.
    if (encoder.channel < 0 || encoder.channel >= kChannels || encoder.counts_per_turn <= 0) return;
    platter_ = encoder;
    has_platter_ = true;
    const std::int64_t b = (channels_[encoder.channel].position - encoder.index_at) * encoder.counts_per_step;
    encoder_ = static_cast<std::int32_t>(b - turns_below(b, encoder.counts_per_turn) * encoder.counts_per_turn);
}

// Inputs set by hand and switches met by a motor are ORed, so set_input cannot turn off an input
// that its switch holds on.
std::uint64_t NewStepCard::active_inputs() const {
    std::uint64_t active = inputs_;
    for (const NewCardSwitch& s : switches_) {
        const std::int64_t pos = channels_[s.channel].position;
        if (s.above ? pos >= s.at : pos <= s.at) active |= 1ull << s.input;
    }
    return active;
}

std::uint32_t NewStepCard::input_word() const { return static_cast<std::uint32_t>(active_inputs()); }

// Inputs 32 to 39; the input word carries the lower 32.
std::uint8_t NewStepCard::high_inputs() const { return static_cast<std::uint8_t>(active_inputs() >> 32); }

std::uint32_t NewStepCard::status_word(int channel) const { return channels_[channel].distance & 0xFFFFFF; }

std::int64_t NewStepCard::motor_position(int channel) {
    std::lock_guard lock(mutex_);
    // Runs the motors even on a paced card, so asking for the position can itself move them, by at
    // most the longest gap.
    catch_up();
    return channels_.at(channel).position;
}

std::uint32_t NewStepCard::control_word(int channel) {
    std::lock_guard lock(mutex_);
    return channels_.at(channel).control;
}

std::uint32_t NewStepCard::rate(int channel) {
    std::lock_guard lock(mutex_);
    return channels_.at(channel).rate;
}

std::uint32_t NewStepCard::clock_control() {
    std::lock_guard lock(mutex_);
    return clock_control_;
}

std::uint8_t NewStepCard::register_value(int index) {
    std::lock_guard lock(mutex_);
    // Load bytes and strobes return early from write_register and are not kept here; look for them
    // in the write log.
    return registers_.at(index);
}

void NewStepCard::add_switch(const NewCardSwitch& s) {
    std::lock_guard lock(mutex_);
    switches_.push_back(s);
}

void NewStepCard::set_input(int n, bool on) {
    std::lock_guard lock(mutex_);
    catch_up();
    // The 64-bit one is needed for inputs above 31.
    inputs_ = on ? (inputs_ | 1ull << n) : (inputs_ & ~(1ull << n));
}

void NewStepCard::set_encoder(std::int32_t count, bool index_latched) {
    std::lock_guard lock(mutex_);
    // Holds only until the platter next moves, when follow_encoder works the count out afresh from
    // the motor position.
    encoder_ = count;
    index_latched_ = index_latched;
}

std::vector<std::uint8_t> NewStepCard::writes_to(int index) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> values;
    for (const auto& [reg, value] : write_log_) {
        if (reg == index) values.push_back(value);
    }
    return values;
}

std::vector<std::pair<int, std::uint8_t>> NewStepCard::write_log() {
    std::lock_guard lock(mutex_);
    return write_log_;
}

void NewStepCard::clear_write_log() {
    std::lock_guard lock(mutex_);
    write_log_.clear();
}

void NewStepCard::record_steps(int channel, bool on) {
    std::lock_guard lock(mutex_);
    // Steps due before the switch are run under the old recording state.
    catch_up();
    channels_.at(channel).recording = on;
}

std::vector<StepStamp> NewStepCard::steps_of(int channel) {
    std::lock_guard lock(mutex_);
    catch_up();
    // Stamps stay after recording stops, and a later recording adds to them.
    return channels_.at(channel).stamps;
}

}  // namespace hwsim::pravo
