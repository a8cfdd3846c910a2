#pragma once
// What the main frame needs of the application that owns it.

#include <cstdint>
#include <string>

#include "control/shell/app/thread_registry.h"

struct ControlContext;

class FrameHost {
public:
    virtual ~FrameHost() = default;

    virtual uint32_t AppState() const = 0;
    virtual void SetAppState(uint32_t bits, bool on) = 0;
    // The controller's context once the controller is started, else null.
    virtual ControlContext* Context() const = 0;
    // 1: the edition with the 3D machine, 0: the base edition.
    virtual int Edition() const = 0;
    // The application profile: the configuration's App.ini.
    virtual std::string ProfilePath() const = 0;
    // Started for e-learning (-E on the command line).
    virtual bool ELearning() const = 0;
    // The command access table's verdict on a command of the operator windows.
    virtual bool CommandAllowed(unsigned id) const { return id != 0; }
    // The frame accepted a close: the program ends.
    virtual void FrameClosed() = 0;
    // The per-user data folder (ending with a separator); empty when unknown.
    virtual std::string DataFolderPath() const { return {}; }
    // A worker thread that shut-down waits for; 1 when taken.
    virtual int RegisterWorkerThread(ThreadHandle /*handle*/) { return 0; }
};
