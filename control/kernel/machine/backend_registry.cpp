/*
 * Keeps one entry per supported controller type in fixed slots behind a mutex, and the spindle
 * reader in force in a separate atomic, so reading it takes no lock.
 */
#include "control/kernel/machine/backend_registry.h"

#include <atomic>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    BackendEntry simulation, networked, nextMove, stepper;
};

// Built on first use, so a back-end may register during static initialisation.
Registry& backend_registry_slots() {
    static Registry instance;
    return instance;
}

BackendEntry* slot(int type) {
    switch (type) {
    case CONTROLLER_SIMULATION: return &backend_registry_slots().simulation;
    case CONTROLLER_NETWORKED: return &backend_registry_slots().networked;
    case CONTROLLER_NEXTMOVE: return &backend_registry_slots().nextMove;
    case CONTROLLER_STEPPER: return &backend_registry_slots().stepper;
    default: return nullptr;
    }
}

std::atomic<SpindleStateReader> g_spindleReader{nullptr};

}  // namespace

void ctl_register_backend(int controllerType, const BackendEntry& entry) {
    std::lock_guard lock(backend_registry_slots().mutex);
    if (BackendEntry* target = slot(controllerType)) *target = entry;
}

// An entry without `init` counts as unregistered. The result points into the registry, so
// registering the type again changes what the caller sees.
const BackendEntry* ctl_find_backend(int controllerType) {
    std::lock_guard lock(backend_registry_slots().mutex);
    const BackendEntry* entry = slot(controllerType);
    return (entry && entry->init) ? entry : nullptr;
}

SpindleStateReader ctl_spindle_state_reader() { return g_spindleReader.load(); }

void ctl_set_spindle_state_reader(SpindleStateReader reader) { g_spindleReader.store(reader); }
