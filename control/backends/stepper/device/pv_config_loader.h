#pragma once
// Gathers the stepper back-end's settings ([PVConfig], the default section,
// [Homing], the spindle section, INPUT%d / OUTPUT%d) into the device.

#include <array>
#include <cstdint>

struct ControlContext;

namespace stepper {

class CPV;
struct PVConfig;

void load_pv_config(ControlContext* ctx, CPV& device);
// Up to four numbers of a setting of the current section; zeros when missing.
void read_setting_vec4(const char* key, double out[4]);
// A 64-bit active-level mask: a value whose upper half is 0 gets it all ones.
unsigned long long read_active_level(const char* key);
// The card axis of each logical axis: up to four byte values of "AxisMap"
// of the current section ("0 1 2 3 ..."); slots it does not name keep theirs.
void read_axis_map(std::array<uint8_t, 4>& map);

}  // namespace stepper
