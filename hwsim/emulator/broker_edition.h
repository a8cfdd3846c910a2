#pragma once
// Which broker edition has this process loaded? The simulation bridge is
// loaded by the broker that talks through it, so the milling broker being in
// the process means a mill is on the other end of the (simulated) line.

namespace hwsim {

// True when the milling broker library ("Nolvex_M.dll") is loaded in this
// process.
bool milling_broker_loaded();

}  // namespace hwsim
