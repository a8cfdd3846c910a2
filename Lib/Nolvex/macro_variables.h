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

private:
    std::array<double, kValues> values_{};
    std::array<double, kCheckBuffer> check_{};
};

}  // namespace nolvex
