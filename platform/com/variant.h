#pragma once
// The value that travels through dispatch calls: empty, null, a boolean, a
// number of one of several widths, a text, an object, an array of values, an
// opaque pointer to a record in the caller's memory, or a reference to a
// caller's Variant (how out arguments travel).
//
// Texts are bytes as the machines' files hold them; no code-page conversion
// happens here.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/com/hresult.h"

namespace platform::com {

class IUnknown;
class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
public:
    // In the order of the stored alternatives.
    enum class Type {
        Empty,
        Null,
        Bool,
        UInt8,
        Int16,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Float,
        Double,
        String,
        Object,
        Array,
        Pointer,
        Ref
    };

    Variant() = default;
    Variant(bool value) : value_(value) {}
    Variant(std::uint8_t value) : value_(value) {}
    Variant(std::int16_t value) : value_(value) {}
    Variant(std::int32_t value) : value_(value) {}
    Variant(std::uint32_t value) : value_(value) {}
    Variant(std::int64_t value) : value_(value) {}
    Variant(std::uint64_t value) : value_(value) {}
    Variant(float value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(const char* text) : value_(std::string(text)) {}
    Variant(std::string text) : value_(std::move(text)) {}
    Variant(std::string_view text) : value_(std::string(text)) {}
    Variant(VariantArray items) : value_(std::move(items)) {}
    template <class I>
    requires std::is_convertible_v<I*, IUnknown*> Variant(std::shared_ptr<I> object)
        : value_(std::shared_ptr<IUnknown>(std::move(object))) {}
    // Any other pointer would silently become a boolean.
    template <class T>
    Variant(T*) = delete;
    Variant(std::nullptr_t) = delete;

    static Variant null();
    // An opaque pointer or handle: a record in the caller's memory.
    static Variant pointer(void* address);
    // A reference to `target`: the callee reads it and writes its out value there.
    static Variant ref(Variant& target);

    Type type() const { return static_cast<Type>(value_.index()); }
    bool is_empty() const { return type() == Type::Empty; }
    bool is_null() const { return type() == Type::Null; }

    // The referenced Variant for a reference, else this one.
    const Variant& deref() const;
    // The caller's Variant for a reference, else nullptr.
    Variant* ref_target() const;

    // The stored value when it has exactly type T (no conversion).
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&value_);
    }

    // Converts (after following a reference) by the usual automation rules:
    // empty reads as 0, "" or false; booleans are -1 and 0 as numbers; numbers
    // that do not fit give DISP_E_OVERFLOW; reals are rounded half to even into
    // integers; texts that are numbers read as numbers; null and anything else
    // that does not fit give DISP_E_TYPEMISMATCH. Defined for bool, the integer
    // types above, float, double, std::string, std::shared_ptr<IUnknown>,
    // VariantArray, void* and Variant.
    HRESULT to(bool& out) const;
    HRESULT to(std::uint8_t& out) const;
    HRESULT to(std::int16_t& out) const;
    HRESULT to(std::int32_t& out) const;
    HRESULT to(std::uint32_t& out) const;
    HRESULT to(std::int64_t& out) const;
    HRESULT to(std::uint64_t& out) const;
    HRESULT to(float& out) const;
    HRESULT to(double& out) const;
    HRESULT to(std::string& out) const;
    HRESULT to(std::shared_ptr<IUnknown>& out) const;
    HRESULT to(VariantArray& out) const;
    HRESULT to(void*& out) const;
    HRESULT to(Variant& out) const;

    template <class T>
    std::optional<T> as() const {
        T value{};
        if (failed(to(value))) return std::nullopt;
        return value;
    }

    // "Int32 5", "String \"abc\"": for messages and test output.
    std::string describe() const;

    bool operator==(const Variant&) const = default;

private:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };
    using Storage = std::variant<std::monostate, NullValue, bool, std::uint8_t, std::int16_t, std::int32_t,
                                 std::uint32_t, std::int64_t, std::uint64_t, float, double, std::string,
                                 std::shared_ptr<IUnknown>, VariantArray, void*, Variant*>;

    Storage value_;
};

std::ostream& operator<<(std::ostream& out, const Variant& value);

}  // namespace platform::com
