#pragma once
// MivoPVConfig: the stepper controller's renderer (script item "PRAVO").
// Besides the common sections it writes the section "PVConfig": the axis
// map, steps per unit and accelerations.

#include "MivoCfg/render/ctl_object.h"

namespace mivocfg {

class CStepConfig : public CCtlObjectWithADC<IMivoPVConfig, CCtlBase> {
public:
    CStepConfig();

    HRESULT AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                    std::int32_t home_neg_dir, std::int32_t* result) override;
    HRESULT ConfigureAxis(std::int32_t index, std::int32_t pv_index, double spu, double accel, std::int32_t neg_lim,
                          std::int32_t pos_lim, std::int32_t* result) override;
    HRESULT GetPVAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) override;

protected:
    void RenderFamily(CTarkINICtl& ini) override;
};

}  // namespace mivocfg
