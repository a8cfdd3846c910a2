#pragma once
// CServoCtlBase: what the NextMove and networked renderers share beyond
// CCtlBase: servo-tuned axis records, the map-to types of CAN modules and
// stepper channels ("STEPPER", "CAN0".."CAN3", "RELAY" as output 16), and a
// default error input.

#include "MivoCfg/render/ctl_base.h"

namespace mivocfg {

class CServoCtlBase : public CCtlBase {
public:
    enum ServoMapToType : std::int32_t { kStepper = 3, kCan0 = 4, kCan3 = 7 };

    using CCtlBase::CCtlBase;

    std::int32_t LookupMapToType(const std::string& type) override;
    std::int32_t ParseInputValueOfType(std::int32_t type, const std::string& text) override;
    std::int32_t ParseOutputValue(const std::string& text) override;
    std::int32_t ParseOutputValueOfType(std::int32_t type, const std::string& text) override;
    // "BOOST0" 32 ... "PULSE3" 43.
    virtual std::int32_t LookupStepperOutput(const std::string& name);

    // The number as "%ld", "-1" when none.
    HRESULT get_DefaultErrorInput(std::string* input);
    // An empty text: none; anything else is looked up as a virtual input.
    HRESULT put_DefaultErrorInput(const std::string& input);

protected:
    // Stores `record` filled with the tuning values in slot `index`; a filled
    // slot is never replaced. Home switch: see PlaceAxisConfig.
    HRESULT PlaceServoAxis(std::int32_t index, std::shared_ptr<ServoAxisConfig> record, std::int32_t axis, double spu,
                           double kp, double ki, double kd, double kv, double kvff, double int_range, double accel,
                           double decel, double follow_err, std::int32_t neg_lim, std::int32_t pos_lim,
                           std::optional<std::int32_t> home_input, std::int32_t* result);
    // Compacts the slots, then writes "AxisMap", "SPU", "KP", "KI", "KD",
    // "KV", "KVFF", "IntRange", "Accel", "Decel", "FollowErr" as lists over them.
    void RenderServoAxes(INISection& section);
    // "DefaultErrorInput", when there is one.
    void RenderDefaultErrorInput(INISection& section) const;

private:
    std::int32_t default_error_input_ = -1;
};

}  // namespace mivocfg
