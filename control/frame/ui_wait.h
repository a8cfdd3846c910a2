#pragma once
// Waiting on the user-interface thread while its windows keep working.

#include <cstdint>

// Dispatches the thread's events until `ms` have passed on the platform
// clock (a test's manual clock lets the wait pass at once).
void delay_with_messages(uint32_t ms);
