#pragma once
// MivoNMConfig: the NextMove renderer (script item "NM"). Besides the
// common sections it writes the section "NMConfig": axis tuning, analog
// input modes, the default error input and the CAN input/output modules.

#include <array>

#include "MivoCfg/render/ctl_object.h"
#include "MivoCfg/render/servo_ctl_base.h"

namespace mivocfg {

class CNMConfig : public CCtlObjectWithADC<IMivoNMConfig, CServoCtlBase> {
public:
    static constexpr int kADCChannels = 8;
    static constexpr int kCANModules = 4;

    CNMConfig();

    HRESULT AddAxis(std::int32_t index, std::int16_t id, double stroke, double soft_lim_range,
                    std::int32_t home_neg_dir, std::int32_t* result) override;
    HRESULT ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki, double kd,
                          double kv, double kvff, double int_range, double accel, double decel, double follow_err,
                          std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t* result) override;
    HRESULT SetADCMode(std::int32_t which, std::int32_t mode) override;
    HRESULT GetADCMode(std::int32_t which, std::int32_t* mode) override;
    HRESULT get_DefaultErrorInput(std::string* input) override;
    HRESULT put_DefaultErrorInput(const std::string& input) override;
    HRESULT GetNMAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) override;
    HRESULT AddCANModule(const std::string& type, std::int32_t index, std::int32_t node) override;
    HRESULT AddAxisEx(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range,
                      std::int32_t home_neg_dir, std::int32_t* result) override;

protected:
    void RenderFamily(CTarkINICtl& ini) override;

private:
    struct CANModule {
        std::uint8_t node = 0;
        std::uint8_t type = 0;
    };
    // "%d %d %d %d" of one field over the module slots.
    static std::string ModuleList(const std::array<CANModule, kCANModules>& modules, std::uint8_t CANModule::*field);

    std::array<CANModule, kCANModules> can_inputs_{};
    std::array<CANModule, kCANModules> can_outputs_{};
    std::array<std::int32_t, kADCChannels> adc_modes_;
};

}  // namespace mivocfg
