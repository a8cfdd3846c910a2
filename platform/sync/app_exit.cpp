#include "platform/sync/app_exit.h"

namespace platform {

Event& app_exit_event() {
    static Event event(/*manual_reset=*/true, /*initially_set=*/false);
    return event;
}

}  // namespace platform
