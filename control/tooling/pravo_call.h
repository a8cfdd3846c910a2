#pragma once
// Calls of the stepper API made by the changers: a failing call becomes a
// PravoCallFailed carrying its result code, and a missing interface the
// result E_POINTER. The callers catch it where the changer meets the kernel
// (initialisation, step callbacks), log it and stop the run instead of
// letting it unwind through the run thread.

#include <stdexcept>

#include "platform/com/hresult.h"
#include "control/tooling/stepper_changer_link.h"

class PravoCallFailed : public std::runtime_error {
public:
    PravoCallFailed(platform::com::HRESULT result, const char* member);
    platform::com::HRESULT result;
};

// Throws PravoCallFailed when `result` is a failure.
void pravo_call(platform::com::HRESULT result, const char* member);
// The link's stepper API; throws PravoCallFailed (E_POINTER) without one.
IPravo& pravo_api(const StepperChangerLink* link);
