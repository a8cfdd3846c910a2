/*
 * Publishes the registered view through an atomic pointer; nothing here deletes it.
 */
#include "control/kernel/machine/machine_view.h"

#include <atomic>

namespace {
std::atomic<MachineView*> g_view{nullptr};
}

MachineView* machine_view() { return g_view.load(); }

void set_machine_view(MachineView* view) { g_view.store(view); }
