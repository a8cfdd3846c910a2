#pragma once
// The controller object: owns the one ControlContext for the life of the
// application and offers the few operations that the windows call on it.

#include <memory>

#include "control/kernel/core/control_context.h"

class CControl {
public:
    CControl();
    ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    ControlContext* Context() { return ctx_.get(); }

    // The requested metric flag is the negation of `inch`; the units change
    // when that differs from the current mode or when forced.
    int SetMetricMode(bool inch, bool force);
    // Stores the active work system, refreshes the tool offset and publishes
    // the work offsets and the position shift.
    void SetActiveCoordSystem(int index);
    // Sets the program position of every axis to zero; 0 when that fails.
    int ZeroPositions();
    // Start-up: publishes offsets, active system, shift and the unit mode.
    void PublishAll();
    // Binds the text a run reads (the document's text server and path).
    void AttachProgram(ProgramText* program);
    // Saves or loads the current tool and the tool changer's stations.
    int PersistToolState(bool save);

private:
    std::unique_ptr<ControlContext> ctx_;
};

// Installs the context the accessor returns (ctl_init does this).
void ctl_set_context(ControlContext* ctx);
