#pragma once
// The kernel's tool look-ups answered from the lathe tool library: the
// count, the defined test, the station and the Z and X offsets, with tool 0
// at no station and the offsets on the first two axes.

#include <memory>

struct KernelServices;

namespace lathe {

class CTToolLibrary;

// Installs the look-ups into `services`; a null library answers "no tool".
// A server fault during a look-up is logged and answered as "no tool", so
// that a run never takes a fault for an offset.
void install_lathe_tool_access(KernelServices& services, std::shared_ptr<CTToolLibrary> library);

}  // namespace lathe
