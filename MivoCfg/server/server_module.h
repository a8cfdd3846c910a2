#pragma once
// The configuration server's bookkeeping of live objects; every object the
// server makes, for clients or for itself, is made through it.

#include "platform/com/module.h"

namespace mivocfg {

platform::com::Module& server_module();

}  // namespace mivocfg
