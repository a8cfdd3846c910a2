#pragma once
// The controller renderers' interfaces and those of their axis objects: an
// option script describes a machine's controller to one renderer per
// controller family (NextMove "NM", stepper "PRAVO", networked "SC"), which
// then writes its sections into the configuration being built.
//
// A name, type or value a renderer cannot read fails the member with
// DISP_E_EXCEPTION and leaves the reason (as "Invalid MapTo Type!") for the
// caller in platform/com/error_info.h. Indexes out of range and full slots
// give E_INVALIDARG. Booleans given back are -1 (true) and 0 (false).

#include <cstdint>
#include <memory>
#include <string>

#include "MivoCfg/interfaces.h"

namespace mivocfg {

// What all three families offer, with the same behaviour (the families'
// interfaces list them at their own places).
#define MIVOCFG_CTL_SHARED_MEMBERS                                                                                \
    virtual HRESULT MapInput(const std::string& name, const std::string& type, const std::string& value,          \
                             std::int32_t* result) = 0;                                                           \
    virtual HRESULT MapOutput(const std::string& name, const std::string& type, const std::string& value,         \
                              std::int32_t* result) = 0;                                                          \
    /* Not this server's MivoINI object (or none): nothing written, E_INVALIDARG. */                              \
    virtual HRESULT RenderConfiguration(std::shared_ptr<IDispatch> ini) = 0;                                      \
    virtual HRESULT AddInput(std::int32_t index, const std::string& desc, const std::string& map_to,              \
                             const std::string& tb_btn, const std::string& on_desc, const std::string& off_desc,  \
                             std::int32_t ignore, std::int32_t invert) = 0;                                       \
    virtual HRESULT AddOutput(std::int32_t index, const std::string& desc, const std::string& map_to,             \
                              const std::string& tb_btn, const std::string& on_desc, const std::string& off_desc, \
                              std::int32_t ignore, std::int32_t invert, std::int32_t reset,                       \
                              const std::string& control_input) = 0;                                              \
    virtual HRESULT SetOptionFlag(std::int32_t which, std::int32_t set) = 0;                                      \
    virtual HRESULT GetOptionFlag(std::int32_t which, std::int32_t* set) = 0;                                     \
    virtual HRESULT SetExtraFlag(std::int32_t which, std::int32_t set) = 0;                                       \
    virtual HRESULT GetExtraFlag(std::int32_t which, std::int32_t* set) = 0;                                      \
    virtual HRESULT SetInputActiveLow(const std::string& inputs, std::int32_t set) = 0;                           \
    virtual HRESULT SetOutputActiveLow(const std::string& outputs, std::int32_t set) = 0;                         \
    virtual HRESULT get_AxesDefined(std::int32_t* count) = 0;

// The analog-input members of the NextMove and stepper families.
#define MIVOCFG_CTL_ADC_MEMBERS                                                                                     \
    virtual HRESULT AddADCFiltered(std::int32_t index, std::int32_t channel, std::int32_t map_to, std::int32_t min, \
                                   std::int32_t max, std::int32_t div, std::int32_t deadband, std::int32_t origin,  \
                                   std::int32_t range, std::int32_t* result) = 0;                                   \
    virtual HRESULT AddADCBinary(std::int32_t index, std::int32_t channel, const std::string& map_to,               \
                                 std::int32_t max_off, std::int32_t min_on, std::int32_t* result) = 0;              \
    virtual HRESULT AddADCSteadyState(std::int32_t index, std::int32_t channel, const std::string& map_to,          \
                                      std::int32_t min_valid, std::int32_t max_valid, std::int32_t tol,             \
                                      std::int32_t time, std::int32_t count, std::int32_t* result) = 0;

// The member of every family that adds an axis with its feed limit; `id`'s
// low byte is the axis letter.
#define MIVOCFG_CTL_ADD_AXIS_EX(name)                                                                                \
    virtual HRESULT name(std::int32_t index, std::int16_t id, double max_feed, double stroke, double soft_lim_range, \
                         std::int32_t home_neg_dir, std::int32_t* result) = 0;

// The NextMove renderer.
class IMivoNMConfig : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoNMConfig);
    static const DispatchTable<IMivoNMConfig>& dispatch_table();

    // MaxFeed 0.
    virtual HRESULT AddAxis(std::int32_t index, std::int16_t id, double stroke, double soft_lim_range,
                            std::int32_t home_neg_dir, std::int32_t* result) = 0;
    // Never replaces a configured slot.
    virtual HRESULT ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki,
                                  double kd, double kv, double kvff, double int_range, double accel, double decel,
                                  double follow_err, std::int32_t neg_lim, std::int32_t pos_lim,
                                  std::int32_t* result) = 0;
    MIVOCFG_CTL_SHARED_MEMBERS
    MIVOCFG_CTL_ADC_MEMBERS
    virtual HRESULT SetADCMode(std::int32_t which, std::int32_t mode) = 0;
    virtual HRESULT GetADCMode(std::int32_t which, std::int32_t* mode) = 0;
    virtual HRESULT get_DefaultErrorInput(std::string* input) = 0;
    virtual HRESULT put_DefaultErrorInput(const std::string& input) = 0;
    // A new MivoNMAxis on configuration slot `axis` (0-7).
    virtual HRESULT GetNMAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) = 0;
    // "IN8", "OUT8", "RELAY8", "INOUT24" on module slot 0-3.
    virtual HRESULT AddCANModule(const std::string& type, std::int32_t index, std::int32_t node) = 0;
    MIVOCFG_CTL_ADD_AXIS_EX(AddAxisEx)
};

// The stepper renderer.
class IMivoPVConfig : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoPVConfig);
    static const DispatchTable<IMivoPVConfig>& dispatch_table();

    MIVOCFG_CTL_ADD_AXIS_EX(AddAxis)
    // Replaces what the slot held before.
    virtual HRESULT ConfigureAxis(std::int32_t index, std::int32_t pv_index, double spu, double accel,
                                  std::int32_t neg_lim, std::int32_t pos_lim, std::int32_t* result) = 0;
    MIVOCFG_CTL_SHARED_MEMBERS
    MIVOCFG_CTL_ADC_MEMBERS
    virtual HRESULT GetPVAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) = 0;
};

// The networked controller's renderer (no analog inputs).
class IMivoSCConfig : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoSCConfig);
    static const DispatchTable<IMivoSCConfig>& dispatch_table();

    MIVOCFG_CTL_ADD_AXIS_EX(AddAxis)
    // Never replaces a configured slot; the home switch is given explicitly.
    virtual HRESULT ConfigureAxis(std::int32_t index, std::int32_t nm_index, double spu, double kp, double ki,
                                  double kd, double kv, double kvff, double int_range, double accel, double decel,
                                  double follow_err, std::int32_t neg_lim, std::int32_t pos_lim,
                                  std::int32_t home_input, std::int32_t* result) = 0;
    MIVOCFG_CTL_SHARED_MEMBERS
    virtual HRESULT GetSCAxis(std::int32_t axis, std::shared_ptr<IDispatch>* object) = 0;
};

#undef MIVOCFG_CTL_SHARED_MEMBERS
#undef MIVOCFG_CTL_ADC_MEMBERS
#undef MIVOCFG_CTL_ADD_AXIS_EX

// The axis objects: the tuning of one configured axis, read and changed in
// place (the next rendering writes the change). An object on an empty slot,
// or made by a client without a renderer, fails every member with E_FAIL.
#define MIVOCFG_AXIS_PROPERTY(name)                \
    virtual HRESULT get_##name(double* value) = 0; \
    virtual HRESULT put_##name(double value) = 0;

class IMivoNMAxis : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoNMAxis);
    static const DispatchTable<IMivoNMAxis>& dispatch_table();

    MIVOCFG_AXIS_PROPERTY(SPU)
    MIVOCFG_AXIS_PROPERTY(KP)
    MIVOCFG_AXIS_PROPERTY(KI)
    MIVOCFG_AXIS_PROPERTY(KD)
    MIVOCFG_AXIS_PROPERTY(KV)
    MIVOCFG_AXIS_PROPERTY(KVFF)
    MIVOCFG_AXIS_PROPERTY(IntRange)
    MIVOCFG_AXIS_PROPERTY(Accel)
    MIVOCFG_AXIS_PROPERTY(Decel)
    MIVOCFG_AXIS_PROPERTY(FollowErr)
};

class IMivoPVAxis : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoPVAxis);
    static const DispatchTable<IMivoPVAxis>& dispatch_table();

    MIVOCFG_AXIS_PROPERTY(SPU)
    MIVOCFG_AXIS_PROPERTY(Accel)
};

class IMivoSCAxis : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidIMivoSCAxis);
    static const DispatchTable<IMivoSCAxis>& dispatch_table();

    MIVOCFG_AXIS_PROPERTY(SPU)
    MIVOCFG_AXIS_PROPERTY(Accel)
};

#undef MIVOCFG_AXIS_PROPERTY

}  // namespace mivocfg
