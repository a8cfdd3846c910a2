#pragma once
// The dispatch side of an interface, described once as a table of members
// (what a type library says of it): dispatch id, name, kind and how to call
// the typed member with Variant arguments.
//
//   const DispatchTable<IMivoINI>& IMivoINI::dispatch_table() {
//     static const DispatchTable<IMivoINI> table{
//         method(3, "GetString", &IMivoINI::GetString),
//         property_get(6, "Section", &IMivoINI::get_Section),
//         property_put(6, "Section", &IMivoINI::put_Section)};
//     return table;
//   }
//
// Binding rules for a typed member R (I::*)(P...):
// - a parameter taken by value or const reference is an in argument,
//   converted with Variant::to (objects: queried for the wanted interface);
//   void* is an in argument too (a record in the caller's memory);
// - a parameter T* is an out argument (in/out: it starts with the caller's
//   value when that converts), written back when the caller passed a
//   Variant::ref;
// - a member returning HRESULT reports its result code, and its last T*
//   parameter, if any, is the call's result; any other return type is itself
//   the result (dispatch-only interfaces). Use method_with_outs() for an
//   HRESULT member whose pointers are all plain out arguments.

#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

namespace platform::com {

template <class I>
struct DispatchMember {
    using Invoker = std::function<HRESULT(I& target, std::span<const Variant> args, Variant* result)>;
    DispId id;
    std::string_view name;
    unsigned kind;  // one InvokeKind
    Invoker call;
};

template <class I>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember<I>> members) : members_(members) {}
    // Members put together from parts (several interfaces sharing a set of members).
    explicit DispatchTable(std::vector<DispatchMember<I>> members) : members_(std::move(members)) {}

    HRESULT id_of_name(std::string_view name, DispId* id) const {
        for (const auto& member : members_) {
            if (same_name(member.name, name)) {
                *id = member.id;
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT invoke(I& target, DispId id, unsigned kinds, std::span<const Variant> args, Variant* result) const {
        for (const auto& member : members_) {
            if (member.id == id && (member.kind & kinds) != 0) return member.call(target, args, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    const std::vector<DispatchMember<I>>& members() const { return members_; }

private:
    static bool same_name(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (fold(a[i]) != fold(b[i])) return false;
        }
        return true;
    }
    static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    std::vector<DispatchMember<I>> members_;
};

// Base of an object whose default interface I is dual: its dispatch side
// answers from I::dispatch_table().
template <class I, class... More>
class DispatchObject : public Implements<I, More...> {
public:
    HRESULT id_of_name(std::string_view name, DispId* id) override { return I::dispatch_table().id_of_name(name, id); }
    HRESULT invoke(DispId id, unsigned kinds, std::span<const Variant> args, Variant* result) override {
        return I::dispatch_table().invoke(*this, id, kinds, args, result);
    }
};

namespace dispatch_binding {

template <class T>
HRESULT from_variant(const Variant& value, T& out) {
    return value.to(out);
}

template <class I>
HRESULT from_variant(const Variant& value, std::shared_ptr<I>& out) {
    std::shared_ptr<IUnknown> object;
    if (const HRESULT hr = value.to(object); failed(hr)) return hr;
    out = query<I>(object);
    return object && !out ? DISP_E_TYPEMISMATCH : S_OK;
}

template <class T>
Variant to_variant(const T& value) {
    return Variant(value);
}
inline Variant to_variant(void* address) { return Variant::pointer(address); }
inline Variant to_variant(const Variant& value) { return value; }

// An in parameter: converted from the argument.
template <class P>
struct Param {
    using Stored = std::remove_cvref_t<P>;
    static constexpr bool is_out = false;
    static HRESULT load(const Variant& arg, Stored& slot) { return from_variant(arg, slot); }
    static P pass(Stored& slot) { return slot; }
    static void store(const Stored&, const Variant&) {}
};

// An out parameter: starts from the caller's value, written back through a reference.
template <class T>
struct Param<T*> {
    using Stored = T;
    static constexpr bool is_out = true;
    static HRESULT load(const Variant& arg, Stored& slot) {
        (void)from_variant(arg, slot);  // an out-only argument need not convert
        return S_OK;
    }
    static T* pass(Stored& slot) { return &slot; }
    static void store(const Stored& slot, const Variant& arg) {
        if (Variant* target = arg.ref_target()) *target = to_variant(slot);
    }
};

// An opaque record address is an in argument.
template <>
struct Param<void*> {
    using Stored = void*;
    static constexpr bool is_out = false;
    static HRESULT load(const Variant& arg, Stored& slot) { return arg.to(slot); }
    static void* pass(Stored& slot) { return slot; }
    static void store(const Stored&, const Variant&) {}
};

template <class... P>
constexpr bool last_is_out() {
    if constexpr (sizeof...(P) == 0) {
        return false;
    } else {
        using Last = std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>;
        return Param<Last>::is_out;
    }
}

template <bool kHasResultParam, class I, class R, class... P, std::size_t... N>
HRESULT call_bound(R (I::*member)(P...), I& target, std::span<const Variant> args, Variant* result,
                   std::index_sequence<N...>) {
    constexpr std::size_t in_count = sizeof...(P) - (kHasResultParam ? 1 : 0);
    if (args.size() != in_count) return DISP_E_BADPARAMCOUNT;
    std::tuple<typename Param<P>::Stored...> stored{};
    HRESULT hr = S_OK;
    ((hr = (failed(hr) || N >= in_count) ? hr : Param<P>::load(args[N], std::get<N>(stored))), ...);
    if (failed(hr)) return hr;

    if constexpr (std::is_void_v<R>) {
        (target.*member)(Param<P>::pass(std::get<N>(stored))...);
    } else if constexpr (std::is_same_v<R, HRESULT>) {
        hr = (target.*member)(Param<P>::pass(std::get<N>(stored))...);
    } else {
        R value = (target.*member)(Param<P>::pass(std::get<N>(stored))...);
        if (result) *result = to_variant(value);
    }
    ((N < in_count ? Param<P>::store(std::get<N>(stored), args[N]) : void()), ...);
    if constexpr (kHasResultParam) {
        if (result) *result = to_variant(std::get<sizeof...(P) - 1>(stored));
    }
    return hr;
}

template <bool kHasResultParam, class I, class R, class... P>
DispatchMember<I> bind(DispId id, std::string_view name, unsigned kind, R (I::*member)(P...)) {
    return {id, name, kind, [member](I& target, std::span<const Variant> args, Variant* result) {
                return call_bound<kHasResultParam>(member, target, args, result, std::index_sequence_for<P...>{});
            }};
}

}  // namespace dispatch_binding

template <class I, class R, class... P>
DispatchMember<I> method(DispId id, std::string_view name, R (I::*member)(P...)) {
    constexpr bool has_result = std::is_same_v<R, HRESULT> && dispatch_binding::last_is_out<P...>();
    return dispatch_binding::bind<has_result>(id, name, kMethod, member);
}

template <class I, class R, class... P>
DispatchMember<I> method_with_outs(DispId id, std::string_view name, R (I::*member)(P...)) {
    return dispatch_binding::bind<false>(id, name, kMethod, member);
}

template <class I, class R, class... P>
DispatchMember<I> property_get(DispId id, std::string_view name, R (I::*member)(P...)) {
    constexpr bool has_result = std::is_same_v<R, HRESULT> && dispatch_binding::last_is_out<P...>();
    return dispatch_binding::bind<has_result>(id, name, kPropertyGet, member);
}

template <class I, class R, class... P>
DispatchMember<I> property_put(DispId id, std::string_view name, R (I::*member)(P...)) {
    return dispatch_binding::bind<false>(id, name, kPropertyPut, member);
}

// A member whose arguments need handling of their own (arrays of fixed
// size, records).
template <class I>
DispatchMember<I> custom_member(DispId id, std::string_view name, unsigned kind,
                                typename DispatchMember<I>::Invoker call) {
    return {id, name, kind, std::move(call)};
}

}  // namespace platform::com
