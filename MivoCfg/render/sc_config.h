#pragma once
// MivoSCConfig: the networked controller's renderer (script item "SC").
// Besides the common sections it writes the section "SCConfig": axis map
// and servo tuning, and the default error input when a C++ caller set one
// (scripts do not reach it). It takes no analog inputs.

#include "MivoCfg/render/ctl_object.h"
#include "MivoCfg/render/servo_ctl_base.h"

namespace mivocfg {

class CSCConfig : public CCtlObject<IMivoSCConfig, CServoCtlBase> {
public:
    CSCConfig();

    HRESULT AddAxis(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                    std::int32_t home_neg_dir, std::int32_t* result) override;
    HRESULT ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki, double kd,
                          double kv, double kvff, double int_range, double accel, double decel, double follow_err,
                          std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t home_input,
                          std::int32_t* result) override;
    HRESULT GetSCAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) override;

protected:
    void RenderFamily(CTarkINICtl& ini) override;
};

}  // namespace mivocfg
