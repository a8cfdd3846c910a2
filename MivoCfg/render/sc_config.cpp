/*
 * Passes axis definitions to CCtlBase and servo tuning to CServoCtlBase, where both are kept until
 * RenderFamily writes the axis map, the tuning lists and any default error input into one
 * "SCConfig" section.
 */
#include "MivoCfg/render/sc_config.h"

#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/render/axis_objects.h"

namespace mivocfg {

CSCConfig::CSCConfig() : CCtlObject({"SCCONFIG", sc_input_names(), sc_output_names()}) {}

HRESULT CSCConfig::AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                           std::int32_t home_neg_dir, std::int32_t* result) {
    return CCtlBase::AddAxis(index, id, max_feed, stroke, soft_lim_range, home_neg_dir, result);
}

HRESULT CSCConfig::ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki, double kd,
                                 double kv, double kvff, double int_range, double accel, double decel,
                                 double follow_err, std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t home_input,
                                 std::int32_t* result) {
    auto record = std::make_shared<SCAxisConfig>();
    // PlaceServoAxis fills the shared servo fields but not this one, so it is set here, before
    // std::move empties the pointer. The same number is passed on again as the explicit home
    // switch.
    record->home_input = home_input;
    return PlaceServoAxis(index, std::move(record), nm_index, spu, kp, ki, kd, kv, kvff, int_range, accel, decel,
                          follow_err, neg_lim, pos_lim, home_input, result);
}

HRESULT CSCConfig::GetSCAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) {
    return MakeAxisObject<CSCAxis, SCAxisConfig>(axis, object);
}

void CSCConfig::RenderFamily(CTarkINICtl& ini) {
    const auto section = ini.GetSection("SCConfig", true);
    // Both calls write into the same section object, so their keys end up side by side.
    RenderServoAxes(*section);
    RenderDefaultErrorInput(*section);
}

}  // namespace mivocfg
