#pragma once
// The host's periodic refresh: what the communication thread started and
// only the host's thread may finish (object-model writes, register writes
// that are retried).

namespace nolvex {

struct Broker;

void DoRefresh(Broker& broker);
// A program selection asked for while the block search runs: the search
// stops now and the selection waits for the next refresh.
void DeferProgramSelection(Broker& broker, const char* path);

}  // namespace nolvex
