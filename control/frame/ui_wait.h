#pragma once
// Waiting on the user-interface thread while its windows keep working.

#include <cstdint>

// Dispatches the thread's events until `ms` have passed on the platform
// clock (a test's manual clock lets the wait pass at once). 1 when the time
// has passed, 0 as soon as the application quits (Qt's quit or the
// application-exit event): a caller that waits in a loop stops then.
int delay_with_messages(uint32_t ms);
