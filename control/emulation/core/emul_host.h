#pragma once
// What the emulated control needs of the program around it: the program
// documents it edits and runs, the application's jog panel, message bar and
// frame commands, help, and a wait that keeps the user interface alive.
// The windows implement it (control/emulation/ui); tests and the headless
// tool have their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ControlContext;
class CControl;
class RunDocument;

namespace emul {

// An open NC program document and its editor, as the emulation reaches it.
class EmulProgramDoc {
public:
    virtual ~EmulProgramDoc() = default;
    virtual int LineCount() const = 0;
    // 1-based; the whole line, however long.
    virtual std::string Line(int line) const = 0;
    // Clears the editor and inserts the text.
    virtual void SetText(const std::string& text) = 0;
    // Writes the editor's text to the document's file; false when it failed.
    virtual bool Save() = 0;
    virtual std::string PathName() const = 0;
    // The document as run control sees it.
    virtual RunDocument* RunDoc() = 0;
    // Makes the editor's text the program the context's next run reads.
    virtual void AttachAsProgramText(ControlContext* ctx) = 0;
};

class EmulHost {
public:
    virtual ~EmulHost() = default;

    // Program documents: opens a file as the application's NC document
    // (null when it cannot), closes every open one (false when one runs or
    // a close was refused).
    virtual EmulProgramDoc* OpenProgramDocument(const std::string& path) = 0;
    virtual bool CloseAllPrograms(bool discard) = 0;
    virtual void ShowClientArea(bool /*show*/) {}
    // The emulation stays in front of a newly opened editor frame.
    virtual void KeepEmulationInFront() {}

    // Jog panel: a direction button pressed or released (message 1231),
    // its keypad command (1062), whether its jog mode is active, its step
    // mode (0..2 steps A..C, 3 continuous) and speed (0..2), and the
    // emulator-jog flag.
    virtual void JogButton(int buttonId, bool pressed) = 0;
    virtual void JogKeypad() = 0;
    virtual bool JogModeActive() const = 0;
    virtual void SetJogStepMode(int mode) = 0;
    virtual void SetJogSpeed(int speed) = 0;
    virtual void SetWheelActive(bool active) = 0;

    // Message bar: resumes a paused run; true when the pause has ended.
    virtual bool ResumeFromPause() = 0;
    // Main frame commands: 32775 pause after the line, 32792 feed hold.
    virtual void FrameCommand(int command) = 0;
    virtual void Help() {}
    // The application's homing-invalid mark before a reference run.
    virtual void SetHomingInvalid() {}

    // Whether a run may move the machine now, by the main frame's rule for
    // its Run command (the base edition runs nothing on the simulated
    // machine; it verifies).
    virtual bool MachineRunAllowed() const { return true; }

    // The READ (open) or PUNCH (save) file dialog for the emulated program
    // `name` ("O%04d"): the chosen path, or false when it was cancelled.
    virtual bool ChooseProgramFile(bool /*open*/, const std::string& /*name*/, std::string& /*path*/) { return false; }

    // Waits `ms` while the user interface keeps working; 0 as soon as the
    // application quits.
    virtual int Wait(uint32_t ms) = 0;
    // A line for the log (a wait that gave up).
    virtual void Log(const std::string& /*text*/) {}

    // The application's control object (the unit switch and the work
    // offsets the OFFSET and SYSTEM screens publish); null without one.
    virtual CControl* Control() const { return nullptr; }
};

}  // namespace emul
