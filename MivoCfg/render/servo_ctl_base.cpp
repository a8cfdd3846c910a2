/*
 * Turns the map-to words of a script into numbers and keeps the servo tuning of the axes until it
 * is rendered. A type word is first resolved to a number, and that number then selects how the
 * value text is read; whatever is not recognised here falls through to CCtlBase. Tuning goes into
 * one record per axis slot and comes out as one list per key.
 */
#include "MivoCfg/render/servo_ctl_base.h"

#include <utility>

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/ini/mem_ini.h"
#include "MivoCfg/render/ctl_text.h"
#include "platform/files/files.h"

namespace mivocfg {

using platform::com::S_OK;

std::int32_t CServoCtlBase::LookupMapToType(const std::string& type) {
    if (platform::equals_nocase(type, "STEPPER")) return kStepper;
    // The digit after "CAN" is the offset from kCan0: "CAN2" matches at module 2 and gives 4 + 2 =
    // 6.
    for (std::int32_t module = 0; module <= kCan3 - kCan0; ++module) {
        if (platform::equals_nocase(type, "CAN" + long_text(module))) return kCan0 + module;
    }
    return CCtlBase::LookupMapToType(type);
}

namespace {

// CAN module m's channel n: n + 32 x (4 + m).
std::int32_t can_channel(std::int32_t type, const std::string& text) { return read_long(text) + 32 * type; }

bool is_can(std::int32_t type) { return type >= CServoCtlBase::kCan0 && type <= CServoCtlBase::kCan3; }

}  // namespace

std::int32_t CServoCtlBase::ParseInputValueOfType(std::int32_t type, const std::string& text) {
    // The type number itself supplies the block of 32: channel 5 on "CAN1" (type 5) becomes 5 + 32
    // * 5 = 165.
    if (is_can(type)) return can_channel(type, text);
    return CCtlBase::ParseInputValueOfType(type, text);
}

std::int32_t CServoCtlBase::ParseOutputValue(const std::string& text) {
    if (platform::equals_nocase(text, "RELAY")) return 16;
    return CCtlBase::ParseOutputValue(text);
}

std::int32_t CServoCtlBase::ParseOutputValueOfType(std::int32_t type, const std::string& text) {
    if (type == kStepper) return LookupStepperOutput(text);
    if (is_can(type)) return can_channel(type, text);
    return CCtlBase::ParseOutputValueOfType(type, text);
}

std::int32_t CServoCtlBase::LookupStepperOutput(const std::string& name) {
    if (const auto number = find_virtual_name(stepper_channel_names(), name)) return *number;
    throw LookupError("Invalid Stepper OutputValue Type");
}

HRESULT CServoCtlBase::get_DefaultErrorInput(std::string* input) {
    *input = long_text(default_error_input_);
    return S_OK;
}

HRESULT CServoCtlBase::put_DefaultErrorInput(const std::string& input) {
    return with_lookup_errors([&] {
        // A failed lookup throws before the assignment, so the earlier setting stays in force.
        default_error_input_ = input.empty() ? -1 : LookupVirtualInput(input);
        return S_OK;
    });
}

HRESULT CServoCtlBase::PlaceServoAxis(std::int32_t index, std::shared_ptr<ServoAxisConfig> record, std::int32_t axis,
                                      double spu, double kp, double ki, double kd, double kv, double kvff,
                                      double int_range, double accel, double decel, double follow_err,
                                      std::int32_t neg_lim, std::int32_t pos_lim,
                                      std::optional<std::int32_t> home_input, std::int32_t* result) {
    record->axis = axis;
    record->spu = spu;
    record->kp = kp;
    record->ki = ki;
    record->kd = kd;
    record->kv = kv;
    record->kvff = kvff;
    record->int_range = int_range;
    record->accel = accel;
    record->decel = decel;
    record->follow_err = follow_err;
    record->neg_lim = neg_lim;
    record->pos_lim = pos_lim;
    // The limits travel as separate arguments too, and every field must be filled before this move
    // gives the record away. The false keeps a filled slot from being replaced.
    return PlaceAxisConfig(index, std::move(record), false, neg_lim, pos_lim, home_input, result);
}

void CServoCtlBase::RenderServoAxes(INISection& section) {
    using R = ServoAxisConfig;
    // Pairs each key with the field it prints; the rows are written in this order, and a further
    // tuning value needs only a row here.
    static constexpr std::pair<const char*, double R::*> kTuning[] = {
        {"SPU", &R::spu},
        {"KP", &R::kp},
        {"KI", &R::ki},
        {"KD", &R::kd},
        {"KV", &R::kv},
        {"KVFF", &R::kvff},
        {"IntRange", &R::int_range},
        {"Accel", &R::accel},
        {"Decel", &R::decel},
        {"FollowErr", &R::follow_err},
    };
    // Has to come before the first list, so that AxisMap and all the tuning lists run over the
    // same compacted slots.
    CompactAxisConfigs();
    section.SetValue("AxisMap", AxisMapList());
    for (const auto& tuning : kTuning) {
        const auto field = tuning.second;  // a plain copy: a structured binding cannot be captured everywhere
        section.SetValue(tuning.first, ConfigList<R>([field](const R& record) { return g_text(record.*field); }));
    }
}

void CServoCtlBase::RenderDefaultErrorInput(INISection& section) const {
    // Input 0 is a real input and is written; only a negative number means none, and then the key
    // is left out.
    if (default_error_input_ >= 0) section.SetValue("DefaultErrorInput", long_text(default_error_input_));
}

}  // namespace mivocfg
