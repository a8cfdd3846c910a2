#pragma once
// The command the restart launcher runs when this program starts itself
// again (another machine, the other edition, the other mode): the program
// file and the start-up switches that must hold for the new run as well.

#include <string>
#include <vector>

namespace shell {

// `words`: the saved command-line words. Kept are the simulation, spindle
// and tool-changer switches ("OFFLINE" unless `keepOffline` is false, "DS",
// "SIMATC") and the on-top, e-learning and emulator switches (-T, -E, -X:).
// Dropped are what the first start has applied already (-M, -C, -L, a
// program file) and the restart marker -F. A machine file the program was
// started on is kept (quoted when it holds a blank) while `keepMachineFile`:
// the new run comes back on that folder, not on the active machine's.
std::string restart_command(const std::string& programFile, const std::vector<std::string>& words, bool keepOffline,
                            bool keepMachineFile);

}  // namespace shell
