#include "control/tooling/networked_changer_link.h"

#include <atomic>

namespace {
// Set on the connecting thread and read by the run thread's changer steps
// and the operate dialog.
std::atomic<NetworkedChangerLink*> g_link{nullptr};
}  // namespace

NetworkedChangerLink* networked_changer_link() { return g_link.load(); }

void set_networked_changer_link(NetworkedChangerLink* link) { g_link.store(link); }
