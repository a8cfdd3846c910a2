#pragma once
// Class factories: the object a server hands out for one of its classes,
// which makes new objects of that class on request.

#include <memory>

#include "platform/com/unknown.h"

namespace platform::com {

class IClassFactory : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{00000001-0000-0000-C000-000000000046}");

    // A new object, asked for by one of its interfaces: E_NOINTERFACE when it
    // has no such interface (the object is then dropped at once).
    virtual HRESULT create_instance(const Guid& iid, std::shared_ptr<void>* object) = 0;

    // Keeps the server loaded between creations (true), or lets it go (false).
    virtual HRESULT lock_server(bool lock) = 0;
};

template <class I>
HRESULT create_instance(IClassFactory& factory, std::shared_ptr<I>* object) {
    std::shared_ptr<void> made;
    const HRESULT hr = factory.create_instance(I::kIid, &made);
    *object = std::static_pointer_cast<I>(made);
    return hr;
}

}  // namespace platform::com
