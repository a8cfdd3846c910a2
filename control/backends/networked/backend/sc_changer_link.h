#pragma once
// The networked device as the networked changers see it: outputs and images
// through CSiegCtl and the changer's part of the input pass. Installed while
// the back-end record owns a connected device; removed before it goes.

#include "control/backends/networked/device/csiegctl.h"

namespace networked {

void sc_install_changer_link(CSiegCtl* device);
void sc_remove_changer_link(CSiegCtl* device);

}  // namespace networked
