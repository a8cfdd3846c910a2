#pragma once
// The error indicator's blinking: while any error is present it alternates
// red on white and white on red once per period; a click acknowledges it
// (steady white on red) until another error is added; with no error it
// returns to the default colours.

#include <cstdint>

inline constexpr uint32_t kErrorBlinkPeriodMs = 1000;

enum class IndicatorLook { Default, RedOnWhite, WhiteOnRed };

class ErrorBlink {
public:
    struct Result {
        bool repaint = false;
        bool flagsChanged = false;  // the indicator's text is set again
    };
    Result Update(uint32_t flags, uint32_t now);
    void Acknowledge();

    IndicatorLook Look() const;
    int Phase() const { return phase_; }
    bool Acknowledged() const { return acknowledged_; }
    uint32_t Flags() const { return shown_; }

private:
    uint32_t shown_ = 0xFFFFFFFFu;  // so the first test always differs
    uint32_t nextBlink_ = 0;
    int phase_ = 0;
    bool acknowledged_ = false;
    bool any_ = false;
};
