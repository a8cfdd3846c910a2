#include "control/tooling/stepper_changer_link.h"

#include <atomic>

namespace {
// Set on the connecting thread and read by the run thread's changer steps.
std::atomic<StepperChangerLink*> g_stepperLink{nullptr};
}  // namespace

StepperChangerLink* stepper_changer_link() { return g_stepperLink.load(); }

void set_stepper_changer_link(StepperChangerLink* link) { g_stepperLink.store(link); }
