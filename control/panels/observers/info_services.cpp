/*
 * Chains a forced comparison in front of the kernel's unit hook; hooks must end in reverse order
 * of creation, each before its manager.
 */
#include "control/panels/observers/info_services.h"

#include "control/kernel/core/kernel_services.h"
#include "control/panels/observers/info_manager.h"

InfoManagerUnitsHook::InfoManagerUnitsHook(CInfoManager& manager) : previous_(kernel_services().unitsChanged) {
    kernel_services().unitsChanged = [&manager, previous = previous_](ControlContext* ctx) {
        manager.CompareAndNotify(ctx, 1);
        if (previous) previous(ctx);
    };
}

InfoManagerUnitsHook::~InfoManagerUnitsHook() { kernel_services().unitsChanged = previous_; }
