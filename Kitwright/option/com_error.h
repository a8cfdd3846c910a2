#pragma once
// A failed call on a configuration object, raised as an exception: the
// hosts' pages call the option manager and its options through `check`, so
// a failure reaches the page's handler with its code and interface.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace kitoption {

class ComError : public std::runtime_error {
public:
    ComError(platform::com::HRESULT code, const platform::com::Guid& iid);
    platform::com::HRESULT code() const { return code_; }
    const platform::com::Guid& iid() const { return iid_; }

private:
    platform::com::HRESULT code_;
    platform::com::Guid iid_;
};

// Throws for a failure code; returns a success code as it is.
platform::com::HRESULT check(platform::com::HRESULT code, const platform::com::Guid& iid);

// `check` for a member of interface I.
template <class I>
platform::com::HRESULT check(platform::com::HRESULT code) {
    return check(code, I::kIid);
}

// The object behind `pointer`, or a ComError E_POINTER for none.
template <class I>
I& must(const std::shared_ptr<I>& pointer) {
    if (!pointer) throw ComError(platform::com::E_POINTER, I::kIid);
    return *pointer;
}

}  // namespace kitoption
