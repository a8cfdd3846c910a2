/*
 * Collects the script's axis, analog-mode and CAN settings for one controller family and writes
 * them as the "NMConfig" section. Axis and default-error work goes to the base classes, while the
 * analog modes and CAN modules are held here in fixed arrays. The setters check the slot and store
 * the data; output happens when RenderConfiguration calls RenderFamily after the shared sections.
 */
#include "MivoCfg/render/nm_config.h"

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/render/axis_objects.h"
#include "platform/com/user_message.h"
#include "platform/files/files.h"

namespace mivocfg {

using platform::com::E_INVALIDARG;
using platform::com::S_OK;

// The modes have no default initializer, so they must be filled here. -1 marks a channel that has
// not been set.
CNMConfig::CNMConfig() : CCtlObjectWithADC({"NMCONFIG", nm_input_names(), nm_output_names()}) { adc_modes_.fill(-1); }

// The 0 is the maximum feed, which makes RenderAxes omit MaxFeed; AddAxisEx supplies a value.
HRESULT CNMConfig::AddAxis(std::int32_t index, std::int16_t id, double stroke, double soft_lim_range,
                           std::int32_t home_neg_dir, std::int32_t* result) {
    return CCtlBase::AddAxis(index, id, 0, stroke, soft_lim_range, home_neg_dir, result);
}

HRESULT CNMConfig::AddAxisEx(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                             std::int32_t home_neg_dir, std::int32_t* result) {
    return CCtlBase::AddAxis(index, id, max_feed, stroke, soft_lim_range, home_neg_dir, result);
}

// Each call passes a new record. Its type must remain one that GetNMAxis can cast to
// ServoAxisConfig, or the axis object would get no record.
HRESULT CNMConfig::ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki, double kd,
                                 double kv, double kvff, double int_range, double accel, double decel,
                                 double follow_err, std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t* result) {
    return PlaceServoAxis(index, std::make_shared<ServoAxisConfig>(), nm_index, spu, kp, ki, kd, kv, kvff, int_range,
                          accel, decel, follow_err, neg_lim, pos_lim, std::nullopt, result);
}

// Only the channel is checked; the mode is stored as given, and GetADCMode returns it unchanged,
// including -1 for an unset channel.
HRESULT CNMConfig::SetADCMode(std::int32_t which, std::int32_t mode) {
    if (which < 0 || which >= kADCChannels) return E_INVALIDARG;
    adc_modes_[which] = mode;
    return S_OK;
}

HRESULT CNMConfig::GetADCMode(std::int32_t which, std::int32_t* mode) {
    if (which < 0 || which >= kADCChannels) return E_INVALIDARG;
    *mode = adc_modes_[which];
    return S_OK;
}

HRESULT CNMConfig::get_DefaultErrorInput(std::string* input) { return CServoCtlBase::get_DefaultErrorInput(input); }

HRESULT CNMConfig::put_DefaultErrorInput(const std::string& input) {
    return CServoCtlBase::put_DefaultErrorInput(input);
}

HRESULT CNMConfig::GetNMAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) {
    return MakeAxisObject<CNMAxis, ServoAxisConfig>(axis, object);
}

namespace {

constexpr VirtualName kCANModuleTypes[] = {{"IN8", 1}, {"OUT8", 2}, {"RELAY8", 3}, {"INOUT24", 8}};

}  // namespace

HRESULT CNMConfig::AddCANModule(const std::string& type, std::int32_t index, std::int32_t node) {
    // Reuses the virtual-name search for the type codes, so "relay8" is accepted as well as
    // "RELAY8".
    const auto code = find_virtual_name(kCANModuleTypes, type);
    if (!code) {
        platform::com::show_user_message("Unknown CAN Module Type: " + type);
        return E_INVALIDARG;
    }
    if (index < 0 || index >= kCANModules) {
        platform::com::show_user_message("Invalid CAN Node Index (" + long_text(index) + ")");
        return E_INVALIDARG;
    }
    const CANModule module{static_cast<std::uint8_t>(node), static_cast<std::uint8_t>(*code)};
    // IN8 fills the input array, OUT8 and RELAY8 the output array, and INOUT24 both. An IN8 and an
    // OUT8 can thus share index 1, while a second OUT8 there replaces the first.
    const bool has_inputs = *code == 1 || *code == 8;
    const bool has_outputs = *code != 1;
    if (has_inputs) can_inputs_[index] = module;
    if (has_outputs) can_outputs_[index] = module;
    return S_OK;
}

// The member pointer selects node or type, so one loop serves both lists. Unused slots print 0 to
// keep positions fixed: a lone module with node 5 at index 1 gives "0 5 0 0".
std::string CNMConfig::ModuleList(const std::array<CANModule, kCANModules>& modules, std::uint8_t CANModule::*field) {
    std::string list;
    for (const CANModule& module : modules) list += (list.empty() ? "" : " ") + long_text(module.*field);
    return list;
}

void CNMConfig::RenderFamily(CTarkINICtl& ini) {
    const auto section = ini.GetSection("NMConfig", true);
    RenderServoAxes(*section);
    std::string modes;
    // Unset or negative modes are written as 4, so with no SetADCMode call the list is eight 4s.
    // The stored value stays negative.
    for (const std::int32_t mode : adc_modes_) modes += (modes.empty() ? "" : " ") + long_text(mode < 0 ? 4 : mode);
    section->SetValue("ADCModes", modes);
    RenderDefaultErrorInput(*section);
    // Map and type lists are read from the same array, so position n in both describes the same
    // module.
    section->SetValue("CANInMap", ModuleList(can_inputs_, &CANModule::node));
    section->SetValue("CANInType", ModuleList(can_inputs_, &CANModule::type));
    section->SetValue("CANOutMap", ModuleList(can_outputs_, &CANModule::node));
    section->SetValue("CANOutType", ModuleList(can_outputs_, &CANModule::type));
}

}  // namespace mivocfg
