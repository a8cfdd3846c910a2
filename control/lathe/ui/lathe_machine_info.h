#pragma once
// The machine information view of the lathe edition: its titles name the
// tool's reference point ("TlSpec") in place of the mill's diameter, and
// the cell shows "TRC" for a tool referenced at its radius centre, "TSC"
// for one at its theoretical sharp corner.

#include <string>

namespace lathe {

class CTToolLibrary;

inline constexpr unsigned IDS_LATHE_MACHINE_INFO_LABELS = 2265;

// "TRC" or "TSC" for `tool` of `library`; empty when the library has no
// such tool or its server fails (the cell then stays empty).
std::string tool_reference_text(const CTToolLibrary* library, int tool);

void install_lathe_machine_info();

}  // namespace lathe
