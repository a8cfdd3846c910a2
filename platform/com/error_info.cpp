/*
 * Keeps one waiting text per thread, which a failing member overwrites and its caller then moves
 * out.
 */
#include "platform/com/error_info.h"

#include <utility>

namespace platform::com {
namespace {

std::string& waiting_description() {
    thread_local std::string description;
    return description;
}

}  // namespace

HRESULT raise_exception(std::string_view description) {
    // Replaces a text not yet taken.
    waiting_description() = description;
    return DISP_E_EXCEPTION;
}

std::string take_exception_description() { return std::exchange(waiting_description(), std::string()); }

}  // namespace platform::com
