#pragma once
// The emulation's side of the run machinery's EmulationScreen: while the
// emulated control is shown, run status texts and the end of a run go to
// its document instead of the message bar.

#include "control/emulation/core/emul_doc.h"
#include "control/kernel/machine/emulation_screen.h"

namespace emul {

class EmulDocScreen : public EmulationScreen {
public:
    explicit EmulDocScreen(CEmulDoc& doc) : doc_(doc) {}
    bool IsOpen() const override { return true; }
    void ShowStatusText(int colour, const std::string& text) override { doc_.OnStatusText(colour, text); }
    void RunFinished() override { doc_.OnRunFinished(); }

private:
    CEmulDoc& doc_;
};

// Installs the screen for its lifetime.
class ScopedEmulationScreen {
public:
    explicit ScopedEmulationScreen(CEmulDoc& doc) : screen_(doc) { emulation_set_screen(&screen_); }
    ~ScopedEmulationScreen() { emulation_set_screen(nullptr); }
    ScopedEmulationScreen(const ScopedEmulationScreen&) = delete;
    ScopedEmulationScreen& operator=(const ScopedEmulationScreen&) = delete;

private:
    EmulDocScreen screen_;
};

}  // namespace emul
