/*
 * Turns failing stepper API results into exceptions whose text names the call, and gives out the
 * link's interface as a reference only when both link and interface exist.
 */
#include "control/tooling/pravo_call.h"

#include <string>

PravoCallFailed::PravoCallFailed(platform::com::HRESULT hr, const char* member)
    : std::runtime_error(std::string("Stepper API call ") + member + " failed: " + platform::com::hresult_text(hr)),
      result(hr) {}

void pravo_call(platform::com::HRESULT result, const char* member) {
    if (platform::com::failed(result)) throw PravoCallFailed(result, member);
}

IPravo& pravo_api(const StepperChangerLink* link) {
    IPravo* api = link ? link->Api() : nullptr;
    if (!api) throw PravoCallFailed(platform::com::E_POINTER, "(no interface)");
    return *api;
}
