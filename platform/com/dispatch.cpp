/*
 * Turns Variants into dispatch objects and calls members by name; the call and property helpers
 * differ only in the kinds and arguments they pass to invoke_by_name.
 */
#include "platform/com/dispatch.h"

namespace platform::com {

HRESULT to_dispatch(const Variant& value, std::shared_ptr<IDispatch>& out) {
    std::shared_ptr<IUnknown> object;
    if (const HRESULT hr = value.to(object); failed(hr)) return hr;
    out = query<IDispatch>(object);
    // A null object is a success with a null `out`; only a real object without IDispatch is a
    // mismatch.
    return object && !out ? DISP_E_TYPEMISMATCH : S_OK;
}

HRESULT invoke_by_name(IDispatch& target, std::string_view name, unsigned kinds, std::span<const Variant> args,
                       Variant* result) {
    DispId id = 0;
    if (const HRESULT hr = target.id_of_name(name, &id); failed(hr)) return hr;
    return target.invoke(id, kinds, args, result);
}

HRESULT call(IDispatch& target, std::string_view name, std::initializer_list<Variant> args, Variant* result) {
    // Both kinds are offered, so the same call also reads a property.
    return invoke_by_name(target, name, kMethod | kPropertyGet, std::span(args.begin(), args.size()), result);
}

HRESULT get_property(IDispatch& target, std::string_view name, Variant* result, std::initializer_list<Variant> args) {
    return invoke_by_name(target, name, kPropertyGet, std::span(args.begin(), args.size()), result);
}

HRESULT put_property(IDispatch& target, std::string_view name, const Variant& value) {
    // The new value is the only argument, so indexed properties need invoke_by_name.
    return invoke_by_name(target, name, kPropertyPut, std::span(&value, 1), nullptr);
}

}  // namespace platform::com
