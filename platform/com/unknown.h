#pragma once
// Objects, interfaces and interface query.
//
// An interface is an abstract class derived (through its `Base` chain) from
// IUnknown, with a static `kIid`. An object is a class derived from
// Implements<Interface...>; it is always owned by std::shared_ptr, and every
// interface pointer handed out shares that ownership (the aliasing
// constructor), so the object lives exactly as long as some reference to any
// of its interfaces does. use_count() is the reference count; nothing is
// released by hand, and nothing handed out can outlive what it points into.

#include <memory>
#include <type_traits>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

class IUnknown {
public:
    static constexpr Guid kIid = Guid::from("{00000000-0000-0000-C000-000000000046}");

    virtual ~IUnknown() = default;

    // The interface `iid` of this same object, sharing its ownership; empty
    // when the object does not offer it.
    virtual std::shared_ptr<void> query_interface(const Guid& iid) = 0;
};

// The identity and ownership part of every object.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

protected:
    Object() = default;

    // Address of the interface `iid` inside this object, or nullptr.
    virtual void* find_interface(const Guid& iid) = 0;

    std::shared_ptr<void> share_interface(const Guid& iid) {
        void* address = find_interface(iid);
        std::shared_ptr<Object> self = weak_from_this().lock();
        if (!address || !self) return {};
        return std::shared_ptr<void>(std::move(self), address);
    }
};

// Base of an object offering `Interfaces` (each with its Base chain). The
// first interface answers for IUnknown and for shared bases such as
// IDispatch: it is the object's default interface.
template <class... Interfaces>
class Implements : public Object, public Interfaces... {
public:
    std::shared_ptr<void> query_interface(const Guid& iid) override { return share_interface(iid); }

protected:
    void* find_interface(const Guid& iid) override {
        void* found = nullptr;
        ((found = found ? found : find_along<Interfaces, Interfaces>(iid)), ...);
        return found;
    }

private:
    template <class Interface, class Level>
    void* find_along(const Guid& iid) {
        if (iid == Level::kIid) return static_cast<Level*>(static_cast<Interface*>(this));
        if constexpr (std::is_same_v<Level, IUnknown>) {
            return nullptr;
        } else {
            return find_along<Interface, typename Level::Base>(iid);
        }
    }
};

// The interface I of the object behind `from`; empty when it has none.
template <class I, class From>
std::shared_ptr<I> query(const std::shared_ptr<From>& from) {
    if (!from) return {};
    return std::static_pointer_cast<I>(from->query_interface(I::kIid));
}

// The same with a result code: E_POINTER for no object, E_NOINTERFACE.
template <class I, class From>
HRESULT query(const std::shared_ptr<From>& from, std::shared_ptr<I>* out) {
    *out = query<I>(from);
    if (*out) return S_OK;
    return from ? E_NOINTERFACE : E_POINTER;
}

// True when both pointers share one owner, that is, reach the same object.
template <class A, class B>
bool same_object(const std::shared_ptr<A>& a, const std::shared_ptr<B>& b) {
    return a && b && !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace platform::com
