#pragma once
// Reading the NextMove machine settings into the device's configuration
// record, once at start-up between the device's two opening steps.

#include "control/backends/nextmove/device/nm_config.h"

struct ControlContext;

namespace nextmove {

class CNM;

void load_nm_config(ControlContext* context, CNM& device);
// The analog conditioners of [ADCMap0] .. [ADCMap49] that can work.
void load_adc_maps(NMConfig& record);
// One per-axis key of the current section into `values`.
void nm_read_axis_values(const char* key, int card_axes, AxisRow& values);

}  // namespace nextmove
