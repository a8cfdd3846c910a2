/*
 * Turns failure codes into exceptions whose text gives the code and the interface, and lets
 * success codes pass through.
 */
#include "Kitwright/option/com_error.h"

namespace kitoption {

ComError::ComError(platform::com::HRESULT code, const platform::com::Guid& iid)
    : std::runtime_error("call failed with " + platform::com::hresult_text(code) + " on " + iid.to_string()),
      code_(code),
      iid_(iid) {}

platform::com::HRESULT check(platform::com::HRESULT code, const platform::com::Guid& iid) {
    if (platform::com::failed(code)) throw ComError(code, iid);
    return code;
}

}  // namespace kitoption
