// The Pravo interface's dispatch side: every member by dispatch id and name,
// as the type library lists them.

#include <algorithm>

#include "PravoAPI/server/pravo_interface.h"

namespace pravo {

using namespace platform::com;

namespace {

// An array of eight doubles handed out through an out argument.
void storeArray(const Variant& arg, const double* values) {
    // An argument that was not passed by reference has no target, so the values are dropped
    // without an error. Otherwise the caller's variant is replaced by a new array of exactly eight
    // elements, whatever it held before.
    if (Variant* target = arg.ref_target()) *target = Variant(VariantArray(values, values + 8));
}

// An in array of doubles (eight slots; missing elements are 0.0).
ComResult loadArray(const Variant& arg, double* slots) {
    // Clearing first is what lets a short array work: {1, 2, 3} gives 1, 2, 3 and five zeros.
    // Callers can therefore pass uninitialized slots.
    std::fill(slots, slots + 8, 0.0);
    // The deref lets the array arrive either directly or by reference. Anything that is not a
    // variant array, a single number included, is a type mismatch.
    const auto* items = arg.deref().get_if<VariantArray>();
    if (!items) return DISP_E_TYPEMISMATCH;
    // Elements past the eighth are ignored rather than refused. An element that does not convert
    // ends the loop with some slots already filled, so callers must not use the slots after a
    // failure.
    for (std::size_t i = 0; i < items->size() && i < 8; ++i) {
        if (failed((*items)[i].to(slots[i]))) return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// The type of `out` picks the conversion, so a member changes how an argument is read simply by
// changing the local variable it loads into.
template <class T>
ComResult load(const Variant& arg, T& out) {
    return arg.to(out);
}

// Built by hand because the positions leave through an array argument, which storeArray has to put
// into the caller's variant. The same need for array conversion sets apart the three members
// below.
DispatchMember<IPravo> getAxisPositionsMember() {
    return custom_member<IPravo>(20, "getAxisPositions", kMethod,
                                 [](IPravo& p, std::span<const Variant> args, Variant*) -> ComResult {
                                     // The count is checked before any element of the span is
                                     // touched, since indexing past its end would be undefined
                                     // behaviour.
                                     if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
                                     std::uint32_t axes = 0;
                                     if (failed(load(args[0], axes))) return DISP_E_TYPEMISMATCH;
                                     // Zeroed because the array is stored below even when the call
                                     // fails; the caller then gets zeros, or whatever the call had
                                     // filled in, and not stack contents.
                                     double positions[8] = {};
                                     const ComResult hr = p.getAxisPositions(axes, positions);
                                     // Stored before returning, whatever hr says, so the result
                                     // code alone tells the caller whether the positions count.
                                     storeArray(args[1], positions);
                                     return hr;
                                 });
}

// Takes id, axis mask, feed, mode and one array of eight per-axis values, in that order, and hands
// them on only when all five have converted.
DispatchMember<IPravo> bufferLinearXMember() {
    return custom_member<IPravo>(
        25, "bufferLinearX", kMethod, [](IPravo& p, std::span<const Variant> args, Variant*) -> ComResult {
            if (args.size() != 5) return DISP_E_BADPARAMCOUNT;
            std::uint32_t id = 0, axes = 0;
            double feed = 0;
            std::int32_t mode = 0;
            // Left uninitialized on purpose of cost alone would be unsafe, but loadArray clears
            // all eight before reading; if an earlier argument fails, the || chain stops and the
            // slots are not read.
            double slots[8];
            if (failed(load(args[0], id)) || failed(load(args[1], axes)) || failed(load(args[2], feed)) ||
                failed(load(args[3], mode)) || failed(loadArray(args[4], slots)))
                return DISP_E_TYPEMISMATCH;
            return p.bufferLinearX(id, axes, feed, mode, slots);
        });
}

// Takes an axis mask and two arrays, distance and feed, both indexed by axis slot. A short array
// leaves the remaining slots at 0.0, also for axes that are set in the mask.
DispatchMember<IPravo> setBacklashXMember() {
    return custom_member<IPravo>(
        33, "setBacklashX", kMethod, [](IPravo& p, std::span<const Variant> args, Variant*) -> ComResult {
            if (args.size() != 3) return DISP_E_BADPARAMCOUNT;
            std::uint32_t axes = 0;
            double dist[8], feed[8];
            // Both arrays must convert before setBacklashX is called, so a bad feed array cannot
            // lead to the distances being applied on their own.
            if (failed(load(args[0], axes)) || failed(loadArray(args[1], dist)) || failed(loadArray(args[2], feed)))
                return DISP_E_TYPEMISMATCH;
            return p.setBacklashX(axes, dist, feed);
        });
}

// All three arguments are outputs. Their incoming values are not read or checked, so there is no
// type mismatch to report, only a wrong count.
DispatchMember<IPravo> getBacklashMember() {
    return custom_member<IPravo>(34, "getBacklash", kMethod,
                                 [](IPravo& p, std::span<const Variant> args, Variant*) -> ComResult {
                                     if (args.size() != 3) return DISP_E_BADPARAMCOUNT;
                                     std::uint32_t axes = 0;
                                     double dist[8] = {}, feed[8] = {};
                                     const ComResult hr = p.getBacklash(&axes, dist, feed);
                                     // The mask follows the same rule as storeArray: without a
                                     // reference to write through it is skipped, and the two
                                     // arrays are still stored.
                                     if (Variant* target = args[0].ref_target()) *target = Variant(axes);
                                     storeArray(args[1], dist);
                                     storeArray(args[2], feed);
                                     return hr;
                                 });
}

}  // namespace

// The table is a function-local static: it is built on the first call, with initialization that
// C++ guarantees to run once even with several threads, and is shared by all IPravo objects. It
// therefore holds member pointers and no per-object state.
const DispatchTable<IPravo>& IPravo::dispatch_table() {
    // Ids are part of the contract with clients, which may have bound to a number instead of a
    // name, so a new member takes a new id and existing ones stay put. A readable and writable
    // property has two entries under one id, such as 10 for AxisEnabled, told apart by get or put;
    // one with only a getter, such as NumAxes, cannot be assigned.
    static const DispatchTable<IPravo> table{method(1, "Connect", &IPravo::Connect),
                                             method(2, "Disconnect", &IPravo::Disconnect),
                                             property_get(3, "Connected", &IPravo::get_Connected),
                                             property_get(4, "DeviceInstance", &IPravo::get_DeviceInstance),
                                             method(5, "WriteByte", &IPravo::WriteByte),
                                             method(6, "ReadByte", &IPravo::ReadByte),
                                             method(7, "configureAxis", &IPravo::configureAxis),
                                             method(8, "setAxisInputs", &IPravo::setAxisInputs),
                                             method(9, "setAxisOutputs", &IPravo::setAxisOutputs),
                                             property_get(10, "AxisEnabled", &IPravo::get_AxisEnabled),
                                             property_put(10, "AxisEnabled", &IPravo::put_AxisEnabled),
                                             property_get(11, "ActiveHighInputs", &IPravo::get_ActiveHighInputs),
                                             property_put(11, "ActiveHighInputs", &IPravo::put_ActiveHighInputs),
                                             property_get(12, "ActiveHighOutputs", &IPravo::get_ActiveHighOutputs),
                                             property_put(12, "ActiveHighOutputs", &IPravo::put_ActiveHighOutputs),
                                             property_get(13, "NumAxes", &IPravo::get_NumAxes),
                                             property_get(14, "NumInputs", &IPravo::get_NumInputs),
                                             property_get(15, "NumOutputs", &IPravo::get_NumOutputs),
                                             property_get(16, "Platform", &IPravo::get_Platform),
                                             method(17, "doSelfTest", &IPravo::doSelfTest),
                                             property_get(18, "SelfTestResults", &IPravo::get_SelfTestResults),
                                             method(19, "getAxisPosition", &IPravo::getAxisPosition),
                                             getAxisPositionsMember(),
                                             property_get(21, "DriverMode", &IPravo::get_DriverMode),
                                             property_put(21, "DriverMode", &IPravo::put_DriverMode),
                                             method(22, "bufferLinear", &IPravo::bufferLinear),
                                             method(23, "bufferOutput", &IPravo::bufferOutput),
                                             method(24, "stopMotion", &IPravo::stopMotion),
                                             bufferLinearXMember(),
                                             property_get(26, "LastCompletedID", &IPravo::get_LastCompletedID),
                                             property_get(27, "Idle", &IPravo::get_Idle),
                                             method(28, "getInputs", &IPravo::getInputs),
                                             method(29, "resetAxisPositions", &IPravo::resetAxisPositions),
                                             property_get(30, "FeedrateOverride", &IPravo::get_FeedrateOverride),
                                             property_put(30, "FeedrateOverride", &IPravo::put_FeedrateOverride),
                                             method(31, "setSpindleSpeedValue", &IPravo::setSpindleSpeedValue),
                                             method(32, "setBacklash", &IPravo::setBacklash),
                                             setBacklashXMember(),
                                             getBacklashMember(),
                                             method(35, "assignATCAxis", &IPravo::assignATCAxis),
                                             property_get(36, "ATCEnabled", &IPravo::get_ATCEnabled),
                                             property_put(36, "ATCEnabled", &IPravo::put_ATCEnabled),
                                             method(37, "bufferATCRelative", &IPravo::bufferATCRelative),
                                             method(38, "bufferATCAbsolute", &IPravo::bufferATCAbsolute),
                                             method(39, "getATCPosition", &IPravo::getATCPosition),
                                             method(40, "bufferATCHome", &IPravo::bufferATCHome),
                                             method(41, "setOutput", &IPravo::setOutput),
                                             method(42, "bufferHomeAxis", &IPravo::bufferHomeAxis),
                                             method(43, "configureAxisHoming", &IPravo::configureAxisHoming),
                                             property_get(44, "AxesHomed", &IPravo::get_AxesHomed),
                                             property_put(44, "AxesHomed", &IPravo::put_AxesHomed),
                                             method(45, "setAxesHomed", &IPravo::setAxesHomed),
                                             property_get(46, "Feedhold", &IPravo::get_Feedhold),
                                             property_put(46, "Feedhold", &IPravo::put_Feedhold),
                                             method(47, "resetATCHomed", &IPravo::resetATCHomed),
                                             method(48, "getMagicNumber", &IPravo::getMagicNumber),
                                             method(49, "getSystemParm4", &IPravo::getSystemParm4),
                                             method(50, "setSystemParm4", &IPravo::setSystemParm4),
                                             method(51, "getSystemParm8", &IPravo::getSystemParm8),
                                             method(52, "setSystemParm8", &IPravo::setSystemParm8),
                                             property_get(53, "MicroSteps", &IPravo::get_MicroSteps),
                                             property_put(53, "MicroSteps", &IPravo::put_MicroSteps),
                                             method(54, "assignATCAxis2", &IPravo::assignATCAxis2)};
    // The reference stays valid after the return because the table has static storage.
    return table;
}

}  // namespace pravo
