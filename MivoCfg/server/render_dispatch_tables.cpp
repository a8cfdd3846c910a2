// What the server's type library says of the controller renderers and their
// axis objects: dispatch ids and names, as option scripts call them.

#include "MivoCfg/renderer_interfaces.h"

namespace mivocfg {

using platform::com::DispatchMember;
using platform::com::method;
using platform::com::property_get;
using platform::com::property_put;

namespace {

// Builds the dispatch tables of the three renderer interfaces and their axis objects from lists of
// members that are joined with a plus sign. Templates supply the parts that interfaces have in
// common, each filled with pointers to the members of the interface named as I, and the
// interface's own members are added at the end. The ids of the joined parts must not overlap, and
// nothing in the joining checks this. Each finished table is a local static, built on the first
// call and returned by reference afterwards.
template <class I>
using Members = std::vector<DispatchMember<I>>;

// Takes the left list by value and appends to it, so a chain of sums keeps extending its own list
// and leaves the right operands unchanged. Order is kept and duplicates are not removed.
template <class I>
Members<I> operator+(Members<I> first, const Members<I>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The members every family has; the flag members start at `flags` (the
// NextMove interface has its analog modes before them).
template <class I>
Members<I> shared_members(platform::com::DispId flags) {
    // The last six ids follow from flags: 13 gives 13 to 18, and 11 gives 11 to 16. A seventh flag
    // member would land on 19 or 17, which the tables below already use.
    return {
        method(2, "ConfigureAxis", &I::ConfigureAxis),
        method(3, "MapInput", &I::MapInput),
        method(4, "MapOutput", &I::MapOutput),
        method(8, "RenderConfiguration", &I::RenderConfiguration),
        method(9, "AddInput", &I::AddInput),
        method(10, "AddOutput", &I::AddOutput),
        method(flags, "SetOptionFlag", &I::SetOptionFlag),
        method(flags + 1, "GetOptionFlag", &I::GetOptionFlag),
        method(flags + 2, "SetExtraFlag", &I::SetExtraFlag),
        method(flags + 3, "GetExtraFlag", &I::GetExtraFlag),
        method(flags + 4, "SetInputActiveLow", &I::SetInputActiveLow),
        method(flags + 5, "SetOutputActiveLow", &I::SetOutputActiveLow),
    };
}

// Fills ids 5 to 7, the gap that shared_members leaves between MapOutput and RenderConfiguration.
// It compiles only for an interface that declares all three members.
template <class I>
Members<I> adc_members() {
    return {
        method(5, "AddADCFiltered", &I::AddADCFiltered),
        method(6, "AddADCBinary", &I::AddADCBinary),
        method(7, "AddADCSteadyState", &I::AddADCSteadyState),
    };
}

}  // namespace

const DispatchTable<IMivoNMConfig>& IMivoNMConfig::dispatch_table() {
    using I = IMivoNMConfig;
    // The flag members start at 13 because the ADC mode methods hold 11 and 12. Together the parts
    // cover 1 to 23 with no gap, 19 serving both get and put.
    static const DispatchTable<I> table{shared_members<I>(13) + adc_members<I>() +
                                        Members<I>{
                                            method(1, "AddAxis", &I::AddAxis),
                                            method(11, "SetADCMode", &I::SetADCMode),
                                            method(12, "GetADCMode", &I::GetADCMode),
                                            property_get(19, "DefaultErrorInput", &I::get_DefaultErrorInput),
                                            property_put(19, "DefaultErrorInput", &I::put_DefaultErrorInput),
                                            method(20, "GetNMAxis", &I::GetNMAxis),
                                            method(21, "AddCANModule", &I::AddCANModule),
                                            method(22, "AddAxisEx", &I::AddAxisEx),
                                            property_get(23, "AxesDefined", &I::get_AxesDefined),
                                        }};
    return table;
}

const DispatchTable<IMivoPVConfig>& IMivoPVConfig::dispatch_table() {
    using I = IMivoPVConfig;
    // With no ADC mode methods, the flag members start at 11 and end at 16, so this interface's
    // own members go on at 17.
    static const DispatchTable<I> table{shared_members<I>(11) + adc_members<I>() +
                                        Members<I>{
                                            method(1, "AddAxis", &I::AddAxis),
                                            method(17, "GetPVAxis", &I::GetPVAxis),
                                            property_get(18, "AxesDefined", &I::get_AxesDefined),
                                        }};
    return table;
}

const DispatchTable<IMivoSCConfig>& IMivoSCConfig::dispatch_table() {
    using I = IMivoSCConfig;
    // The ADC members are not added here, so ids 5 to 7 stay empty while the others match the
    // numbering of IMivoPVConfig.
    static const DispatchTable<I> table{shared_members<I>(11) +
                                        Members<I>{
                                            method(1, "AddAxis", &I::AddAxis),
                                            method(17, "GetSCAxis", &I::GetSCAxis),
                                            property_get(18, "AxesDefined", &I::get_AxesDefined),
                                        }};
    return table;
}

namespace {

// A double property of an axis object, get and put under one dispatch id.
template <class I>
Members<I> axis_property(platform::com::DispId id, std::string_view name, HRESULT (I::*get)(double*),
                         HRESULT (I::*put)(double)) {
    // The pointer types fix the shape of both accessors: the getter writes through a double
    // pointer and the setter takes a double, so a member of another type does not compile here.
    return {property_get(id, name, get), property_put(id, name, put)};
}

}  // namespace

const DispatchTable<IMivoNMAxis>& IMivoNMAxis::dispatch_table() {
    using I = IMivoNMAxis;
    // Ten properties make twenty entries, a get and a put for each id.
    static const DispatchTable<I> table{
        axis_property<I>(1, "SPU", &I::get_SPU, &I::put_SPU) + axis_property<I>(2, "KP", &I::get_KP, &I::put_KP) +
        axis_property<I>(3, "KI", &I::get_KI, &I::put_KI) + axis_property<I>(4, "KD", &I::get_KD, &I::put_KD) +
        axis_property<I>(5, "KV", &I::get_KV, &I::put_KV) + axis_property<I>(6, "KVFF", &I::get_KVFF, &I::put_KVFF) +
        axis_property<I>(7, "IntRange", &I::get_IntRange, &I::put_IntRange) +
        axis_property<I>(8, "Accel", &I::get_Accel, &I::put_Accel) +
        axis_property<I>(9, "Decel", &I::get_Decel, &I::put_Decel) +
        axis_property<I>(10, "FollowErr", &I::get_FollowErr, &I::put_FollowErr)};
    return table;
}

namespace {

// Accel has id 2 here but 8 on IMivoNMAxis, so a number learned from one kind of axis must not be
// used on another.
template <class I>
Members<I> spu_and_accel() {
    return axis_property<I>(1, "SPU", &I::get_SPU, &I::put_SPU) +
           axis_property<I>(2, "Accel", &I::get_Accel, &I::put_Accel);
}

}  // namespace

const DispatchTable<IMivoPVAxis>& IMivoPVAxis::dispatch_table() {
    static const DispatchTable<IMivoPVAxis> table{spu_and_accel<IMivoPVAxis>()};
    return table;
}

const DispatchTable<IMivoSCAxis>& IMivoSCAxis::dispatch_table() {
    // Shares ids and names with the IMivoPVAxis table but needs its own, because the entries point
    // to members of IMivoSCAxis.
    static const DispatchTable<IMivoSCAxis> table{spu_and_accel<IMivoSCAxis>()};
    return table;
}

}  // namespace mivocfg
