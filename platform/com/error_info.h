#pragma once
// The description that goes with a failed call, where an automation server
// sets an error object for its caller: a member that cannot do what it was
// asked leaves a text here and fails with DISP_E_EXCEPTION, and the caller
// (a script engine showing "Error 'text'", a tool printing the failure)
// takes it. Kept per thread: a call and its failure happen on the caller's
// thread, and another thread's failures are not this caller's business.

#include <string>
#include <string_view>

#include "platform/com/hresult.h"

namespace platform::com {

// Leaves `description` for the caller; returns DISP_E_EXCEPTION, so that a
// member can end with `return raise_exception("...")`.
HRESULT raise_exception(std::string_view description);

// The description of the last failure raised on this thread, and forgets it;
// empty when none is waiting.
std::string take_exception_description();

}  // namespace platform::com
