#pragma once
// For tests: starts the library's link afresh on the given folders (the
// earlier one shuts down first), in place of the running program's folders.

#include "serial/line_settings.h"
#include "serial/serial_app.h"

namespace koser {
CSerialApp& RestartSerialApp(const SettingsFolders& folders);
}
