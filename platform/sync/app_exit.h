#pragma once
// The one application-exit event of the process ("MivoAppExit"): set once at
// shut-down; every worker thread waits on it next to its own events.

#include "platform/sync/event.h"

namespace platform {

inline constexpr const char* kAppExitEventName = "MivoAppExit";

Event& app_exit_event();
inline bool app_exiting() { return app_exit_event().is_set(); }

}  // namespace platform
