/*
 * Holds the installed view in an atomic pointer; it does not own it.
 */
#include "control/kernel/machine/changer_view.h"

#include <atomic>

namespace {
std::atomic<ChangerView*> g_view{nullptr};
}

ChangerView* changer_view() { return g_view.load(); }

void set_changer_view(ChangerView* view) { g_view.store(view); }
