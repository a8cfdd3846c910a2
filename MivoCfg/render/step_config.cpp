/*
 * Collects stepper axes and writes their map, steps per unit and accelerations into "PVConfig".
 * ConfigureAxis builds a complete record and hands it to PlaceAxisConfig; RenderFamily later reads
 * the stored records back as parallel lists, one entry per configured axis.
 */
#include "MivoCfg/render/step_config.h"

#include "MivoCfg/objects/mivo_ini.h"
#include "MivoCfg/render/axis_objects.h"
#include "MivoCfg/render/ctl_text.h"

namespace mivocfg {

CStepConfig::CStepConfig() : CCtlObjectWithADC({"PVCONFIG", stepper_input_names(), stepper_output_names()}) {}

HRESULT CStepConfig::AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                             std::int32_t home_neg_dir, std::int32_t* result) {
    return CCtlBase::AddAxis(index, id, max_feed, stroke, soft_lim_range, home_neg_dir, result);
}

HRESULT CStepConfig::ConfigureAxis(std::int32_t index, std::int32_t pv_index, double spu, double accel,
                                   std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t* result) {
    // Filled in full before the move below, which leaves this pointer empty. No home input is part
    // of the call, so std::nullopt goes in its place.
    auto record = std::make_shared<StepAxisConfig>();
    record->axis = pv_index;
    record->spu = spu;
    record->accel = accel;
    record->neg_lim = neg_lim;
    record->pos_lim = pos_lim;
    // Unlike the other families, a stepper axis may be configured again.
    return PlaceAxisConfig(index, std::move(record), true, neg_lim, pos_lim, std::nullopt, result);
}

HRESULT CStepConfig::GetPVAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) {
    return MakeAxisObject<CPVAxis, StepAxisConfig>(axis, object);
}

void CStepConfig::RenderFamily(CTarkINICtl& ini) {
    // Compacting first makes the three lists below agree on which slot each position stands for.
    CompactAxisConfigs();
    const auto section = ini.GetSection("PVConfig", true);
    section->SetValue("AxisMap", AxisMapList());
    section->SetValue("SPU", ConfigList<AxisConfig>([](const AxisConfig& config) { return g_text(config.spu); }));
    // The key here is "AxisAccel", while the servo families write the same field as "Accel".
    section->SetValue("AxisAccel",
                      ConfigList<AxisConfig>([](const AxisConfig& config) { return g_text(config.accel); }));
}

}  // namespace mivocfg
