// The simulated controller's registers at power-on: the networked
// controller's two-axis lathe with its turret (load_two_axis_lathe). The
// firmware number (0/60) is the model's: 30100751; 0/61 keeps unacknowledged
// blocks (the model's own default).
#include "hwsim/emulator/loopback_bridge.h"
#include "hwsim/netctl/lathe_image.h"

namespace hwsim {

void LoopbackBridge::load_start_image(ControllerModel& model) { load_two_axis_lathe(model); }

}  // namespace hwsim
