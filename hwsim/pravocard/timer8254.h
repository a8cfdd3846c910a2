#pragma once
// One 8254 programmable interval timer as the old stepper card carries it:
// three 16-bit down counters, each programmed by a control word, loaded and
// read low byte then high byte, with the read-back command that latches
// counts and status bytes. Counting modes 0 (interrupt on terminal count)
// and 2 (rate generator) count; the other modes are stored and reported in
// the status byte but do not count.

#include <array>
#include <cstdint>

namespace hwsim::pravo {

class Timer8254 {
public:
    Timer8254();

    // Register access: index 0-2 a counter, 3 the control word.
    void write(int index, std::uint8_t value);
    std::uint8_t read(int index);

    // One clock pulse on counter `n`; true when the counter's output made a
    // step pulse (mode 2 reaching 1).
    bool clock(int n);

    bool output(int n) const { return counters_[n].out; }
    // The count counter `n` reloads with (0 stands for 65536).
    std::uint32_t reload(int n) const { return counters_[n].reload ? counters_[n].reload : 65536u; }
    // True while counter `n` has a count it is working through (a rate
    // generator, once loaded, always has).
    bool counting(int n) const;

    // A faulty chip drops the BCD bit of what it is programmed with, so its
    // status bytes no longer echo the control word.
    void set_faulty(bool faulty) { faulty_ = faulty; }

private:
    struct Counter {
        std::uint8_t control = 0x30;  // read/write mode 3, mode 0, binary
        std::uint16_t reload = 0;
        std::uint16_t value = 0;
        bool out = false;
        bool null_count = false;     // status bit: programmed or written, not yet loaded
        bool count_pending = false;  // a count was written and the next pulse loads it
        bool armed = false;          // a count has been loaded since the last programming
        bool write_high = false;     // the next byte written is the high byte
        bool read_high = false;
        std::uint8_t low_written = 0;
        bool count_latched = false;
        std::uint16_t latched_count = 0;
        bool status_latched = false;
        std::uint8_t latched_status = 0;
        int mode() const { return (control >> 1) & 7; }
        int rw_mode() const { return (control >> 4) & 3; }
    };

    void program(int n, std::uint8_t control);
    void read_back(std::uint8_t command);
    void write_count(Counter& c, std::uint8_t value);
    std::uint8_t status_of(const Counter& c) const;
    std::uint8_t read_count_byte(Counter& c);

    std::array<Counter, 3> counters_;
    bool faulty_ = false;
};

}  // namespace hwsim::pravo
