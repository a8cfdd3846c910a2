#include "control/panels/observers/info_services.h"

#include "control/kernel/core/kernel_services.h"
#include "control/panels/observers/info_manager.h"

void install_info_manager_hooks(CInfoManager& manager) {
    KernelServices& services = kernel_services();
    auto previous = services.unitsChanged;
    services.unitsChanged = [&manager, previous](ControlContext* ctx) {
        manager.CompareAndNotify(ctx, 1);
        if (previous) previous(ctx);
    };
}
