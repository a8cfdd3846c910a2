#pragma once
// The set-up dialog of the installed factory; none when no factory is installed.

#include <memory>

#include "Turnkit/setup_dialog.h"

namespace turnkit {

std::unique_ptr<SetupDialog> make_setup_dialog();

}  // namespace turnkit
