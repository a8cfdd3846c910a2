#pragma once
// What the run machinery uses of the emulated control panel: its screen
// window, while open, takes the run's status texts and the end of a run, and
// program messages stay silent (the screen shows them itself). Until the
// emulation is built the null screen is installed: never open.

#include <string>

class EmulationScreen {
public:
    virtual ~EmulationScreen() = default;
    virtual bool IsOpen() const { return false; }
    // A status text of the run (never null; may be empty).
    virtual void ShowStatusText(int /*colour*/, const std::string& /*text*/) {}
    // The run has ended (before run_finished completes it).
    virtual void RunFinished() {}
};

// The installed screen, or the null one.
EmulationScreen& emulation_screen();
// Null puts the null screen back.
void emulation_set_screen(EmulationScreen* screen);
