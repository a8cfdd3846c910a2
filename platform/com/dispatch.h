#pragma once
// Late-bound calls: members reached by a number (dispatch id) or by name.
//
// Arguments are given first to last (not reversed), as Variants; an out
// argument is a Variant::ref to the caller's Variant. A property put takes
// the new value as its last argument.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace platform::com {

using DispId = std::int32_t;

// What a call asks for; a script that reads `x = obj.Name` asks for a method
// or a property get at once, so the kinds combine as flags.
enum InvokeKind : unsigned {
    kMethod = 1,
    kPropertyGet = 2,
    kPropertyPut = 4,
};

class IDispatch : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = Guid::from("{00020400-0000-0000-C000-000000000046}");

    // The dispatch id of member `name`, compared without regard to case;
    // DISP_E_UNKNOWNNAME when there is none.
    virtual HRESULT id_of_name(std::string_view name, DispId* id) = 0;

    // Calls member `id`; DISP_E_MEMBERNOTFOUND when it has no member of that
    // kind, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when
    // the arguments do not fit, else the member's own result. `result` may be
    // null when the caller does not want the value.
    virtual HRESULT invoke(DispId id, unsigned kinds, std::span<const Variant> args, Variant* result) = 0;
};

// The object in `value` (after following a reference) as IDispatch; null
// for an empty value or null object. DISP_E_TYPEMISMATCH otherwise.
HRESULT to_dispatch(const Variant& value, std::shared_ptr<IDispatch>& out);

// Name then call, in one step.
HRESULT invoke_by_name(IDispatch& target, std::string_view name, unsigned kinds, std::span<const Variant> args,
                       Variant* result);

// A method call (or a property read, for scripts' sake) by name.
HRESULT call(IDispatch& target, std::string_view name, std::initializer_list<Variant> args = {},
             Variant* result = nullptr);
HRESULT get_property(IDispatch& target, std::string_view name, Variant* result,
                     std::initializer_list<Variant> args = {});
HRESULT put_property(IDispatch& target, std::string_view name, const Variant& value);

}  // namespace platform::com
