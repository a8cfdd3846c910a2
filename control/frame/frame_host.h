#pragma once
// What the main frame needs of the application that owns it.

#include <cstdint>
#include <string>

#include "control/frame/thread_registry.h"

struct ControlContext;
class CControl;

namespace shell {
class CommandAccessTable;
}

class FrameHost {
public:
    virtual ~FrameHost() = default;

    virtual uint32_t AppState() const = 0;
    virtual void SetAppState(uint32_t bits, bool on) = 0;
    // The controller's context once the controller is started, else null.
    virtual ControlContext* Context() const = 0;
    // The controller object (units, work systems, zeroing), else null.
    virtual CControl* Controller() const { return nullptr; }
    // 1: the edition with the 3D machine, 0: the base edition.
    virtual int Edition() const = 0;
    // The application profile: the configuration's App.ini.
    virtual std::string ProfilePath() const = 0;
    // Started for e-learning (-E on the command line).
    virtual bool ELearning() const = 0;
    // The command access table; null: every command allowed.
    virtual const shell::CommandAccessTable* AccessTable() const { return nullptr; }
    // The command access table's verdict on a command of the operator windows.
    virtual bool CommandAllowed(unsigned id) const { return id != 0; }
    // The frame accepted a close: the program ends.
    virtual void FrameClosed() = 0;
    // The user's data folder (with a trailing separator); where the
    // accelerator file lives.
    virtual std::string UserDataFolder() const { return {}; }
    // The program file the command line named, else empty.
    virtual std::string CommandLineProgram() const { return {}; }
    // The product has the emulated control.
    virtual bool HasEmulation() const { return false; }
    // The machine is a lathe.
    virtual bool IsLathe() const { return false; }
    // A worker thread that shut-down waits for; 1 when taken.
    virtual int RegisterWorkerThread(ThreadHandle /*handle*/) { return 0; }
};
