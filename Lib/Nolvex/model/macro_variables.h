#pragma once
// The broker's macro variables #0-#499 (with the check buffer a running
// syntax check uses instead). The other numbers reach files, PLC bytes and
// object-model items; until those are served they read 0 and writes to them
// are ignored.

#include <array>
#include <cstdint>

namespace nolvex {

class MacroVariables {
public:
    static constexpr int kValues = 500;
    static constexpr int kCheckBuffer = 1000;

    // `checking`: a syntax check runs (the channel's check start tick above 0).
    int read(int n, double& value, bool checking) const;
    int write(int n, double value, bool checking);
    void clear_values() { values_.fill(0.0); }
    // A check starts: #500-#999 are read from their files again.
    void begin_check() { checked_.fill(0); }
    // The check's cache of #500-#999: a value once read or written in a check.
    bool cached(int n) const { return n >= kValues && n < kCheckBuffer && checked_[n - kValues]; }
    double& check_value(int n) { return check_[n]; }
    void cache(int n, double value) {
        check_[n] = value;
        checked_[n - kValues] = 1;
    }

private:
    std::array<double, kValues> values_{};
    std::array<double, kCheckBuffer> check_{};
    std::array<uint8_t, kCheckBuffer - kValues> checked_{};
};

}  // namespace nolvex
