#pragma once
// Waiting on the user-interface thread while its windows keep working.

#include <cstdint>

// Dispatches the thread's events until `ms` have passed on the platform
// clock (a test's manual clock lets the wait pass at once), in steps of
// 10 ms up to 200 ms, else 50 ms. 1 when the time has passed, 0 as soon as
// the application quits (Qt's quit, also one given during the wait, or the
// application-exit event): a caller that waits in a loop stops then.
int delay_with_messages(uint32_t ms);

// A new run of the application object begins with no quit pending (the
// main loop of an earlier one in the same process has ended).
void clear_quit_request();
