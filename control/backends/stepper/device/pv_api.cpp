/*
 * Turns failed card calls into exceptions and creates the card object, through an installed
 * factory if there is one and otherwise through the COM class registry.
 */
#include "control/backends/stepper/device/pv_api.h"

#include <cstdio>
#include <string>

#include "platform/com/class_registry.h"

namespace stepper {

namespace {

std::string describe(const char* call, pravo::ComResult result) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08X)", call, static_cast<unsigned>(result));
    return text;
}

PravoFactory& factory() {
    // Built on first use, so it does not depend on the order of static initialisation.
    static PravoFactory f;
    return f;
}

}  // namespace

PvComError::PvComError(const char* call, pravo::ComResult result)
    : std::runtime_error(describe(call, result)), result_(result) {}

void pv_check(pravo::ComResult result, const char* call) {
    if (platform::com::failed(result)) throw PvComError(call, result);
}

void set_pravo_factory(PravoFactory f) { factory() = std::move(f); }

std::shared_ptr<pravo::IPravo> create_pravo() {
    if (factory()) return factory()();
    std::shared_ptr<pravo::IPravo> api;
    constexpr auto clsid = platform::com::Guid::from(pravo::kClsidPravo);
    // Failure here gives null instead of an exception, so the caller has to test the pointer.
    if (platform::com::failed(platform::com::create_instance(clsid, &api))) return nullptr;
    return api;
}

}  // namespace stepper
