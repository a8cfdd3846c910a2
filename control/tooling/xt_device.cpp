/*
 * Two process-wide atomic slots, one for the connected device and one for the turret step handler,
 * which threads can swap or read without a lock; an empty handler slot reads as the idle step.
 */
#include "control/tooling/xt_device.h"

#include <atomic>

namespace {
std::atomic<XtDevice*> g_device{nullptr};
}  // namespace

XtDevice* xt_device() { return g_device.load(); }

void set_xt_device(XtDevice* device) { g_device.store(device); }

#include "control/tooling/atc_xt_steps.h"

namespace {
std::atomic<CommandHandler> g_turretStep{nullptr};
}  // namespace

int32_t atc_xt_turret_step_idle(void*, void*, int32_t) { return 1; }

CommandHandler atc_xt_turret_handler() {
    CommandHandler handler = g_turretStep.load();
    return handler ? handler : atc_xt_turret_step_idle;
}

void atc_xt_set_turret_handler(CommandHandler handler) { g_turretStep.store(handler); }
