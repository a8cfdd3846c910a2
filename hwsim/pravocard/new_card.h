#pragma once
// The simulated new stepper card, at byte register i = window byte 4 x i.
// Per channel (8) a 24-bit step rate, a 24-bit distance still to go and a
// control word, each loaded from the load-data register (112-114) by a
// strobe (16c + 0, 1, 2). The 8,250,000 Hz step clock runs while register
// 160 is 1; each channel's tick is that clock divided by 2^field, its 3-bit
// field of the clock-control word (strobe 64). A channel with a rate r and
// distance left steps once every r ticks in its direction (control bit 4 =
// toward smaller positions). Status words (112 + 4c) carry the remaining
// count in bits 0-23; the input word (212-215) carries inputs 0-31, bit 24
// the hardware E-stop input; register 224 reads inputs 32-39 and writes
// outputs 8-15. Time comes from the program's clock, caught up at every
// register access.

#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "hwsim/pravocard/card_clock.h"
#include "hwsim/pravocard/register_window.h"

namespace hwsim::pravo {

// A switch on a channel's motor: input `input` (0-39) is active while the
// motor stands at or beyond `at` (above when `above`, else below).
struct NewCardSwitch {
    int channel = 0;
    std::int64_t at = 0;
    bool above = true;
    int input = 0;
};

// The rotary encoder of a tool-changer platter driven by a channel: it counts
// `counts_per_step` per motor step and gives one index pulse per turn of
// `counts_per_turn` counts, the first one `index_at` motor steps from
// power-up. The card latches the index (encoder latch bit 26, which the
// engine reads as its input 63) while the channel's control bit 11 is set;
// a write to register 53 re-arms it. The latch word's count runs from the
// last index, so after a latch it is the platter's position past the index.
struct NewCardEncoder {
    int channel = 3;
    std::int64_t counts_per_step = 0;
    std::int64_t counts_per_turn = 0;
    std::int64_t index_at = 0;
};

class NewStepCard : public RegisterWindow {
public:
    static constexpr int kChannels = 8;
    static constexpr std::size_t kWindowBytes = 1024;
    static constexpr std::uint32_t kStepClockHz = 8'250'000;
    static constexpr std::uint32_t kRevision = 0x02000100;

    NewStepCard();

    std::size_t length() const override { return kWindowBytes; }
    std::uint32_t read32(std::size_t offset) override;
    void write32(std::size_t offset, std::uint32_t value) override;
    void write8(std::size_t offset, std::uint8_t value) override { write32(offset, value); }

    std::uint8_t read_register(int index);
    void write_register(int index, std::uint8_t value);

    // Inspection and set-up for tests, tools and benchmarks.
    std::int64_t motor_position(int channel);
    std::uint32_t control_word(int channel);
    std::uint32_t rate(int channel);
    std::uint32_t clock_control();
    std::uint8_t register_value(int index);  // last write to a plain register
    void add_switch(const NewCardSwitch& s);
    void set_input(int n, bool on);
    void set_encoder(std::int32_t count, bool index_latched);
    // Fits a platter encoder that follows its channel's steps.
    void fit_encoder(const NewCardEncoder& encoder);
    std::vector<std::uint8_t> writes_to(int index);
    std::vector<std::pair<int, std::uint8_t>> write_log();
    void clear_write_log();
    // Every step of a channel while recording, in ticks of the 8.25 MHz clock.
    void record_steps(int channel, bool on);
    // Bounds the time one access catches up (CardClock).
    void pace_with_driver(std::uint32_t longest_gap_ms);
    std::vector<StepStamp> steps_of(int channel);

private:
    struct Channel {
        std::uint32_t rate = 0, distance = 0, control = 0;
        std::uint64_t phase = 0;  // base ticks since the last step
        std::int64_t position = 0;
        bool recording = false;
        std::vector<StepStamp> stamps;
    };
    void catch_up();
    void run_channel(Channel& ch, int field, std::uint64_t ticks);
    void follow_encoder(std::int64_t from, std::int64_t to);
    std::uint64_t active_inputs() const;
    std::uint32_t input_word() const;
    std::uint8_t high_inputs() const;
    std::uint32_t status_word(int channel) const;
    void strobe(int index);

    std::recursive_mutex mutex_;
    std::array<Channel, kChannels> channels_{};
    std::uint32_t load_data_ = 0, clock_control_ = 0;
    std::array<std::uint8_t, 256> registers_{};
    std::uint64_t inputs_ = 0;
    std::vector<NewCardSwitch> switches_;
    std::int32_t encoder_ = 0;
    bool index_latched_ = false;
    NewCardEncoder platter_{};
    bool has_platter_ = false;
    std::vector<std::pair<int, std::uint8_t>> write_log_;
    CardClock clock_;
    std::uint64_t now_ticks_ = 0;  // base ticks since power-up
};

}  // namespace hwsim::pravo
