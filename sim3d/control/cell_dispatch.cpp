/*
 * Turns late-bound calls on the control into calls of the welding and process-panel functions.
 * Each handler checks the argument count and converts its Variants before it makes the control's
 * window current, so a bad call returns its error without switching windows. Without a window
 * context the handler still returns S_OK and answers 0. The answer is written only if the caller
 * passed a result.
 */
#include "sim3d/control/cell_dispatch.h"

#include "sim3d/cell/process_control.h"
#include "sim3d/control/ko3dsim_ctrl.h"
#include "sim3d/welding/weld_process.h"

namespace ko3d {
namespace {

using namespace platform::com;
using I = IKo3DSim;

// (pnVoltage, pnWireDiameter, pnWireSpeed, pnGas, pnReserved, nIsGet): the
// four settings by reference; pnReserved is left alone.
HRESULT weld_setting(I& control, std::span<const Variant> args, Variant* result) {
    if (args.size() != 6) return DISP_E_BADPARAMCOUNT;
    std::int16_t values[4] = {}, isGet = 0;
    for (int i = 0; i < 4; ++i) {
        // All four settings must convert even on a get, where they are about to be overwritten.
        if (failed(args[static_cast<std::size_t>(i)].to(values[i]))) return DISP_E_TYPEMISMATCH;
    }
    if (failed(args[5].to(isGet))) return DISP_E_TYPEMISMATCH;
    SimWindowContext* context = MakeControlWindowCurrent(control);
    std::int16_t answer = 0;
    if (context) answer = WeldSetting(*context, &values[0], &values[1], &values[2], &values[3], isGet != 0);
    if (context && isGet) {
        // Only a get writes back. An argument passed by value has no reference target and is
        // skipped, and args[4] is not touched.
        for (int i = 0; i < 4; ++i) {
            if (Variant* out = args[static_cast<std::size_t>(i)].ref_target()) *out = Variant(values[i]);
        }
    }
    if (result) *result = Variant(answer);
    return S_OK;
}

// (the address of the caller's 36-byte record, nIsGet).
HRESULT weld_characteristic(I& control, std::span<const Variant> args, Variant* result) {
    if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
    void* address = nullptr;
    std::int16_t isGet = 0;
    if (failed(args[1].to(isGet))) return DISP_E_TYPEMISMATCH;
    // Only a get needs the record. On a set args[0] is not read and the call below receives a null
    // address, so isGet has to be converted first.
    if (isGet && (failed(args[0].to(address)) || !address)) return DISP_E_TYPEMISMATCH;
    SimWindowContext* context = MakeControlWindowCurrent(control);
    const std::int16_t answer =
        context ? WeldCharacteristicCall(*context, static_cast<WeldNodeRecord*>(address), isGet != 0) : 0;
    if (result) *result = Variant(answer);
    return S_OK;
}

// (the address of the host's 272-byte ProcessCtrlItem).
HRESULT draw_process_item(I& control, std::span<const Variant> args, Variant* result) {
    if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
    void* address = nullptr;
    if (failed(args[0].to(address)) || !address) return DISP_E_TYPEMISMATCH;
    SimWindowContext* context = MakeControlWindowCurrent(control);
    const std::int16_t answer =
        context ? SimDrawProcessCtrlItem(*context, *static_cast<const ProcessCtrlItem*>(address)) : 0;
    if (result) *result = Variant(answer);
    return S_OK;
}

}  // namespace

std::vector<DispatchMember<I>> cell_members() {
    return {custom_member<I>(45, "DrawProcessCtrlItem", kMethod, draw_process_item),
            custom_member<I>(66, "WeldSetting", kMethod, weld_setting),
            custom_member<I>(67, "WeldCharacteristic", kMethod, weld_characteristic)};
}

}  // namespace ko3d
