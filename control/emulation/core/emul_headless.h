#pragma once
// The emulated control without windows: program documents kept in memory
// over their files, and a host that records what the jog panel, message bar
// and main frame would have been told. The headless tool and the tests run
// the document on it.

#include <memory>
#include <string>
#include <vector>

#include "control/emulation/core/emul_host.h"
#include "control/kernel/run/run_document.h"

struct ProgramText;

namespace emul {

class EmulFileProgram : public EmulProgramDoc, private RunDocument {
public:
    // False (and an empty document) when the file cannot be read.
    static std::unique_ptr<EmulFileProgram> Open(const std::string& path);
    ~EmulFileProgram() override;

    int LineCount() const override { return static_cast<int>(lines_.size()); }
    std::string Line(int line) const override;
    void SetText(const std::string& text) override;
    bool Save() override;
    std::string PathName() const override { return path_; }
    RunDocument* RunDoc() override { return this; }
    void AttachAsProgramText(ControlContext* ctx) override;
    // Where the last run stopped (0-based), -1 before any.
    int StopLine() const { return stopLine_; }

private:
    explicit EmulFileProgram(std::string path) : path_(std::move(path)) {}
    bool IsRunning() const override { return running_; }
    void SetRunning(bool running) override { running_ = running; }
    void GotoLine(int32_t line, int32_t /*column*/) override { stopLine_ = line; }

    std::string path_;
    std::vector<std::string> lines_;
    bool running_ = false;
    int stopLine_ = -1;
    ProgramText* text_ = nullptr;
    ControlContext* attachedTo_ = nullptr;
};

class HeadlessEmulHost : public EmulHost {
public:
    EmulProgramDoc* OpenProgramDocument(const std::string& path) override;
    bool CloseAllPrograms(bool discard) override;
    void JogButton(int buttonId, bool pressed) override;
    void JogKeypad() override;
    bool JogModeActive() const override { return jogActive; }
    void SetJogStepMode(int mode) override;
    void SetJogSpeed(int speed) override;
    void SetWheelActive(bool active) override { wheelActive = active; }
    bool ResumeFromPause() override;
    void FrameCommand(int command) override;
    void Help() override { Record("help"); }
    void SetHomingInvalid() override { Record("homing invalid"); }
    // Pumps the run's messages for `ms`; 0 once the application quits.
    int Wait(uint32_t ms) override;
    void Log(const std::string& text) override { Record("log " + text); }
    // Answers the file dialog with `chosenFile` (cancelled when empty).
    bool ChooseProgramFile(bool open, const std::string& name, std::string& path) override;
    CControl* Control() const override { return control; }
    bool MachineRunAllowed() const override { return machineRuns; }

    // What happened, oldest first ("jog 1075 1", "keypad", "step mode 3",
    // "speed 0", "resume", "command 32792", ...).
    std::vector<std::string> events;
    bool jogActive = false;
    bool wheelActive = false;
    int stepMode = -1, speed = -1;
    // Documents opened so far; the last one is the open program.
    std::vector<std::unique_ptr<EmulFileProgram>> documents;
    // Tests make the folder unreadable to the document.
    bool refuseOpen = false;
    std::string chosenFile;
    // False stands for the base edition on the simulated machine.
    bool machineRuns = true;
    // The control object the context belongs to (the headless runner's).
    CControl* control = nullptr;

private:
    void Record(std::string event) { events.push_back(std::move(event)); }
};

}  // namespace emul
