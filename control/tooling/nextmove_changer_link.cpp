#include "control/tooling/nextmove_changer_link.h"

#include <atomic>

namespace {
// Set on the connecting thread and read by the run thread's changer steps.
std::atomic<NextMoveChangerLink*> g_nextmoveLink{nullptr};
}  // namespace

NextMoveChangerLink* nextmove_changer_link() { return g_nextmoveLink.load(); }

void set_nextmove_changer_link(NextMoveChangerLink* link) { g_nextmoveLink.store(link); }
