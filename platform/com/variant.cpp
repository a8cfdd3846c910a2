/*
 * Makes the kinds of Variant that have no constructor of their own (null, pointer and reference),
 * follows references to their target, and describes values as text for messages.
 */
#include "platform/com/variant.h"

#include <charconv>
#include <ostream>

#include "platform/com/unknown.h"

namespace platform::com {

Variant Variant::null() {
    Variant value;
    value.value_ = NullValue{};
    return value;
}

Variant Variant::pointer(void* address) {
    Variant value;
    value.value_ = address;
    return value;
}

Variant Variant::ref(Variant& target) {
    Variant value;
    value.value_ = &target;
    return value;
}

// Follows a single step: for a reference to a reference, the result is the inner reference.
const Variant& Variant::deref() const {
    Variant* target = ref_target();
    return target ? *target : *this;
}

// The match is on the stored type Variant*, so an address from pointer(), held as void*, is not
// mistaken for a reference.
Variant* Variant::ref_target() const {
    Variant* const* target = std::get_if<Variant*>(&value_);
    return target ? *target : nullptr;
}

namespace {

constexpr const char* type_name(Variant::Type type) {
    // Indexed by the enum's value, so the names must keep the order of Variant::Type, from Empty
    // at 0 to Ref at 15.
    constexpr const char* names[] = {"Empty",  "Null",  "Bool",   "UInt8",  "Int16",  "Int32", "UInt32",  "Int64",
                                     "UInt64", "Float", "Double", "String", "Object", "Array", "Pointer", "Ref"};
    return names[static_cast<int>(type)];
}

}  // namespace

std::string Variant::describe() const {
    std::string text = type_name(type());
    switch (type()) {
    case Type::Empty:
    case Type::Null: return text;
    case Type::String: return text + " \"" + *get_if<std::string>() + "\"";
    case Type::Object: return text + (*get_if<std::shared_ptr<IUnknown>>() ? "" : " null");
    case Type::Array: return text + "[" + std::to_string(get_if<VariantArray>()->size()) + "]";
    case Type::Pointer: return text + (*get_if<void*>() ? "" : " null");
    // Describes the target in turn, so a reference to an Int32 of 5 reads "Ref to Int32 5".
    case Type::Ref: return text + " to " + deref().describe();
    // Booleans and numbers end up here and use the text conversion, which gives "Bool True" for
    // true.
    default: return text + " " + as<std::string>().value_or("?");
    }
}

std::ostream& operator<<(std::ostream& out, const Variant& value) { return out << value.describe(); }

}  // namespace platform::com
