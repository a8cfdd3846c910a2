#pragma once
// A window that shows some of the machine's state values. It does not poll
// the control context itself: the registry (CInfoManager) compares the
// context with what it saw last and calls each display only for what
// changed.
//
// The notifications arrive on the position display's update thread. A
// display must never touch its widgets there: it remembers the values and
// hands the drawing to the user-interface thread through a queued call.

#include <atomic>
#include <cstdint>

struct ControlContext;

// The registry's modes; bit `mode` of a display's mask makes it active.
enum InfoMode : int { INFO_MODE_IDLE = 0, INFO_MODE_RUN = 1, INFO_MODE_MDI = 2, INFO_MODE_VERIFY = 3 };

class CInfoDisplay {
public:
    explicit CInfoDisplay(uint16_t modeMask = 0xFFFF) : modeMask_(modeMask) {}
    virtual ~CInfoDisplay() = default;

    virtual int Attach(ControlContext* ctx, int mode) = 0;
    virtual int Detach(ControlContext* ctx, int mode) = 0;
    virtual void OnToolChanged(int tool) {}
    virtual void OnPassChanged(int pass, int inSubprogram, int reserved) {}
    virtual void OnBlockChanged(int line, int lineCount) {}
    virtual void OnLineChanged(int line) {}
    virtual void OnLineCountChanged(int lineCount) {}
    virtual void OnPartsChanged(int parts) {}
    virtual void OnProgramChanged(const char* path) {}
    // `feed` is in the display unit; with `rapid` set it carries no meaning.
    virtual void OnFeedChanged(double feed, int rapid) {}
    virtual void OnSpindleChanged(double speed) {}
    virtual void OnCoordSysChanged(int system) {}
    virtual void OnRefresh(ControlContext* ctx) {}

    uint16_t ModeMask() const { return modeMask_; }
    bool ActiveIn(int mode) const { return mode >= 0 && mode < 16 && (modeMask_ >> mode) & 1u; }

protected:
    uint16_t modeMask_;
    std::atomic<int> mode_{0};  // the mode of the last Attach (stored by the derived Attach; read on the update thread)
};
