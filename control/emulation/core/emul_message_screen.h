#pragma once
// The emulation's side of the run machinery's EmulationScreen: while the
// emulated control is shown, run status texts and the end of a run go to
// its document instead of the message bar.

#include <functional>
#include <utility>

#include "control/emulation/core/emul_doc.h"
#include "control/kernel/machine/emulation_screen.h"

namespace emul {

class EmulDocScreen : public EmulationScreen {
public:
    // `afterRun` is told of every run's end; it is to call the document's
    // OnRunEnded once the run machinery has finished the run.
    explicit EmulDocScreen(CEmulDoc& doc, std::function<void()> afterRun = {})
        : doc_(doc), afterRun_(std::move(afterRun)) {}
    bool IsOpen() const override { return true; }
    void ShowStatusText(int colour, const std::string& text) override { doc_.OnStatusText(colour, text); }
    void RunFinished() override {
        doc_.OnRunFinished();
        if (afterRun_) afterRun_();
    }

private:
    CEmulDoc& doc_;
    std::function<void()> afterRun_;
};

// Installs the screen for its lifetime.
class ScopedEmulationScreen {
public:
    explicit ScopedEmulationScreen(CEmulDoc& doc, std::function<void()> afterRun = {})
        : screen_(doc, std::move(afterRun)) {
        emulation_set_screen(&screen_);
    }
    ~ScopedEmulationScreen() { emulation_set_screen(nullptr); }
    ScopedEmulationScreen(const ScopedEmulationScreen&) = delete;
    ScopedEmulationScreen& operator=(const ScopedEmulationScreen&) = delete;

private:
    EmulDocScreen screen_;
};

}  // namespace emul
