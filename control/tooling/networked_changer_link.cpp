#include "control/tooling/networked_changer_link.h"

#include <atomic>

namespace {
// Set on the connecting thread and read by the run thread's changer steps
// and the operate dialog.
std::atomic<NetworkedChangerLink*> g_networkedLink{nullptr};
}  // namespace

NetworkedChangerLink* networked_changer_link() { return g_networkedLink.load(); }

void set_networked_changer_link(NetworkedChangerLink* link) { g_networkedLink.store(link); }
