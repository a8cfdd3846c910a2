#pragma once
// The emulation's host in the control program: program documents are the
// application's NC documents (NCDocuments), the jog panel and message bar
// are the operator windows, frame commands go to the main frame, and the
// wait is the frame's wait with messages. The main frame fills the wiring
// (control/frame/emul_host_factory.h); what it leaves unset does nothing.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "control/emulation/core/emul_host.h"

class CDlgJog;
class CDlgMsg;
class CNCDoc;
class QWidget;

namespace emul {

class EmulNCProgram;

struct EmulHostWiring {
    // The operator windows as they are now (null while not created).
    std::function<CDlgJog*()> jogPanel;
    std::function<CDlgMsg*()> messageBar;
    // The main frame's MDI client window.
    std::function<QWidget*()> clientArea;
    // Runs a main frame command; false when no part handles it.
    std::function<bool(unsigned command)> frameCommand;
    // Waits with messages: 1 when the time passed, 0 once the program quits.
    std::function<int(uint32_t ms)> wait;
    std::function<void()> help;
    std::function<void()> setHomingInvalid;
    // Brings the emulation's own frame to the front (maximised).
    std::function<void()> showEmulationFrame;
    // Whether the main frame's Run would start a run now (unset: always).
    std::function<bool()> machineRunAllowed;
    // The application's default program folder (preference DefaultDir).
    std::function<std::string()> defaultFolder;
};

class QtEmulHost : public EmulHost {
public:
    explicit QtEmulHost(EmulHostWiring wiring);
    ~QtEmulHost() override;

    EmulProgramDoc* OpenProgramDocument(const std::string& path) override;
    bool CloseAllPrograms(bool discard) override;
    void ShowClientArea(bool show) override;
    void KeepEmulationInFront() override;

    void JogButton(int buttonId, bool pressed) override;
    void JogKeypad() override;
    bool JogModeActive() const override;
    void SetJogStepMode(int mode) override;
    void SetJogSpeed(int speed) override;
    void SetWheelActive(bool active) override;

    bool ResumeFromPause() override;
    void FrameCommand(int command) override;
    void Help() override;
    void SetHomingInvalid() override;
    bool ChooseProgramFile(bool open, const std::string& name, std::string& path) override;
    bool MachineRunAllowed() const override;

    int Wait(uint32_t ms) override;
    void Log(const std::string& text) override;
    CControl* Control() const override { return control_; }
    void SetControl(CControl* control) { control_ = control; }

private:
    CDlgJog* JogPanel() const;
    // Forgets the wrappers of documents whose windows have gone.
    void ForgetClosedDocuments();

    EmulHostWiring wiring_;
    CControl* control_ = nullptr;
    // One wrapper per open document: the emulation keeps the pointer it got.
    std::map<CNCDoc*, std::unique_ptr<EmulNCProgram>> programs_;
};

}  // namespace emul
