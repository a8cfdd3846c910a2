#pragma once
// The records a controller renderer collects from an option script before
// it writes them into the configuration.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mivocfg {

// An axis of the machine (slots 0-3).
struct AxisRecord {
    char id = 0;
    double max_feed = 0;
    double stroke = 0;
    double soft_lim_range = 0;
    std::int32_t home_neg_dir = 0;  // non-zero: the axis homes toward its negative end
};

// How an axis is driven (slots 0-7). Every family's record begins with the
// controller's axis number, SPU and Accel: the axis objects of all families
// read and write those through this common beginning. Shared by the renderer
// and its axis objects, so an axis object stays valid when the renderer goes.
struct AxisConfig {
    virtual ~AxisConfig() = default;
    std::int32_t axis = 0;
    double spu = 0;
    double accel = 0;
};

// The stepper controller's record.
struct StepAxisConfig : AxisConfig {
    std::int32_t neg_lim = 0;
    std::int32_t pos_lim = 0;
};

// The servo tuning of the NextMove and networked controllers.
struct ServoAxisConfig : AxisConfig {
    std::int32_t neg_lim = 0;
    std::int32_t pos_lim = 0;
    double kp = 0;
    double ki = 0;
    double kd = 0;
    double int_range = 0;
    double decel = 0;
    double follow_err = 0;
    double kv = 0;
    double kvff = 0;
};

// The networked controller's record: a home switch of its own.
struct SCAxisConfig : ServoAxisConfig {
    std::int32_t home_input = 0;
};

// An analog input mapped to a virtual input.
struct ADCRaw {
    virtual ~ADCRaw() = default;
    // The keys after Channel, Type and MapTo, with their values.
    virtual std::vector<std::pair<const char*, std::int32_t>> fields() const = 0;

    std::uint8_t channel = 0;
    std::uint8_t type = 0;
    std::int32_t map_to = 0;
};

struct ADCFiltered : ADCRaw {
    std::vector<std::pair<const char*, std::int32_t>> fields() const override {
        return {{"FMin", min},           {"FMax", max},       {"FDiv", div},
                {"FDeadband", deadband}, {"FOrigin", origin}, {"FRange", range}};
    }
    std::uint16_t min = 0, max = 0, div = 0, deadband = 0, origin = 0;
    std::int32_t range = 0;
};

struct ADCBinary : ADCRaw {
    std::vector<std::pair<const char*, std::int32_t>> fields() const override {
        return {{"BMaxOff", max_off}, {"BMinOn", min_on}};
    }
    std::uint16_t max_off = 0, min_on = 0;
};

struct ADCSteadyState : ADCRaw {
    std::vector<std::pair<const char*, std::int32_t>> fields() const override {
        return {{"SMinValid", min_valid}, {"SMaxValid", max_valid}, {"STol", tol}, {"STime", time}, {"SCount", count}};
    }
    std::uint16_t min_valid = 0, max_valid = 0, tol = 0, time = 0, count = 0;
};

// A physical input as the operator sees it.
struct InputRecord {
    std::string desc, tb_btn, on_desc, off_desc;
    std::int32_t map_to = 0;  // virtual input number (outputs: virtual output number)
    bool ignore = false;
    bool invert = false;
};

struct OutputRecord : InputRecord {
    bool reset = false;
    std::int32_t control_input = 0;  // virtual input number; 0 = none
};

}  // namespace mivocfg
