#pragma once
// Makes the kernel the lathe's: the lathe's block interpretation (tool offsets
// on Z and X, its canned cycles and texts) and its turret changers. Installed
// before the controller starts, as its engine takes the cycle step when made.

struct KernelServices;

namespace lathe {

void install_lathe_dialect(KernelServices& services);

}  // namespace lathe
