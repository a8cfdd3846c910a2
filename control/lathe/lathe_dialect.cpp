/*
 * Switches a kernel to lathe behaviour: the flags and cycles go into the services passed in, the
 * turrets into global registrations.
 */
#include "control/lathe/lathe_dialect.h"

#include "control/kernel/core/kernel_services.h"
#include "control/lathe/lathe_cycles.h"
#include "control/lathe/lathe_turret.h"

namespace lathe {

void install_lathe_dialect(KernelServices& services) {
    services.latheDialect = true;
    services.latheToolRestore = true;
    install_lathe_cycles(services);
    install_lathe_turrets();
}

}  // namespace lathe
