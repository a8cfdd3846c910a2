#pragma once
// The simulated old stepper card: two 8254 timers (per motor a rate counter
// making step pulses and a distance counter counting the steps left), three
// output ports, the input port and the spindle-value register, at byte
// register i = window byte 4 x i.
//
// The step clock (5 MHz divided by the code in port C's bits 0-1: 3 = 16,
// 2 = 32, 1 = 64, 0 = 128) runs while port A bit 0 is set; time comes from
// the program's injectable clock and is caught up at every register access.
// Each rate-counter pulse clocks the motor's distance counter and, while that
// counter still counts, moves the motor one step in port A's direction
// (0x20 motor 0, 0x10 motor 1, 0x08 motor 2: set = toward smaller
// positions). Switches placed at motor positions drive the input port, which
// reads 0x9F with no input active (the engine XORs it with 0x9F).

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "hwsim/pravocard/card_clock.h"
#include "hwsim/pravocard/register_window.h"
#include "hwsim/pravocard/timer8254.h"

namespace hwsim::pravo {

// A limit or home switch: active while the motor stands at or beyond `at`
// (beyond = above when `above`, else below); it sets `input_bits` of the
// raw input byte.
struct CardSwitch {
    int motor = 0;
    std::int64_t at = 0;
    bool above = true;
    std::uint8_t input_bits = 0;
};

class OldStepCard : public RegisterWindow {
public:
    static constexpr int kMotors = 3;
    static constexpr std::size_t kWindowBytes = 1024;  // 256 byte registers
    static constexpr std::uint32_t kStepClockHz = 5'000'000;

    OldStepCard();

    std::size_t length() const override { return kWindowBytes; }
    std::uint32_t read32(std::size_t offset) override;
    void write32(std::size_t offset, std::uint32_t value) override;
    void write8(std::size_t offset, std::uint8_t value) override;

    // Byte registers by index, as the engine sees them.
    std::uint8_t read_register(int index);
    void write_register(int index, std::uint8_t value);

    // Inspection and set-up for tests and tools.
    std::int64_t motor_position(int motor);
    std::uint8_t port(int index);  // 8 = B, 10 = C, 12 = A, 15 = spindle
    void add_switch(const CardSwitch& s);
    // A chip whose counters report a wrong mode in their status (0 or 1).
    void break_timer(int chip);
    // Every write to register `index`, in order.
    std::vector<std::uint8_t> writes_to(int index);
    void clear_write_log();
    // Every step of a motor while recording, in step-clock pulses.
    void record_steps(int motor, bool on);
    std::vector<StepStamp> steps_of(int motor);
    // Bounds the time one access catches up (CardClock).
    void pace_with_driver(std::uint32_t longest_gap_ms);

private:
    void catch_up();
    void run_clock(std::uint64_t pulses);
    std::uint8_t input_port() const;
    std::uint8_t port_value(int index) const;  // what was last written
    int divisor() const;

    std::recursive_mutex mutex_;
    std::array<Timer8254, 2> timers_;  // 0: rate counters, 1: distance counters
    std::uint8_t port_a_ = 0, port_b_ = 0, port_c_ = 0, spindle_ = 0;
    std::array<std::int64_t, kMotors> positions_{};
    std::vector<CardSwitch> switches_;
    std::vector<std::pair<int, std::uint8_t>> write_log_;
    CardClock clock_;
    std::uint64_t clock_remainder_ = 0;  // pulses owed, in units of 1/1000
    std::uint64_t pulses_ = 0;           // step-clock pulses since power-up
    std::array<bool, kMotors> recording_{};
    std::array<std::vector<StepStamp>, kMotors> stamps_;
};

}  // namespace hwsim::pravo
