// The simulated controller's registers at power-on: a two-axis lathe.
//
//   0/34  = 0x3A        axes in use where the bit is clear: X (0) and Z (2)
//   0/53  = 0           the broker keeps the reference positions
//   0/61  = 1           keep unacknowledged blocks (the model's own default)
//   5/38  = 0           no rotary axis
//   8/7   = 0           no axis beyond three
//   8/17  = 1           T words of a two-digit tool and offset, as the
//                       host's turret lines write them ("M6T0303")
//   8/32  = 0           open counter
//   8/35  = 0x1         mode word: G-code system B, so that the "G94" the
//                       host heads every queue file with is feed per minute
//                       (in system A it is the facing cycle)
//   8/59  = 0           no saved work offsets
//   8/97  = -1          two controller axes
//   8/98  = 0           axis names not stored
//   8/99  = 0x3         tools 1 and 2 hold data
//   8/215 = 0x0003600C  tool 1: geometry and wear of X and Z, tip direction 3
//   8/231 = 0x0002600C  tool 2: the same, tip direction 2
//   8/108, 8/109 = 500, 5000   second and first jog feed of X (axis 1)
//   8/148, 8/149 = 500, 5000   second and first jog feed of Z (axis 3)
// The firmware number (0/60) is the model's: 30100751. Every other register
// reads 0 until written.
#include "hwsim/emulator/loopback_bridge.h"

namespace hwsim {

void LoopbackBridge::load_start_image(ControllerModel& model) {
    struct Preset {
        uint16_t bank, number;
        int32_t value;
    };
    constexpr Preset kStartImage[] = {
        {0, 34, 0x3A},        {0, 53, 0},    {5, 38, 0},     {8, 7, 0},     {8, 17, 1},     {8, 32, 0},
        {8, 35, 0x1},         {8, 59, 0},    {8, 97, -1},    {8, 98, 0},    {8, 99, 0x3},   {8, 215, 0x0003600C},
        {8, 231, 0x0002600C}, {8, 108, 500}, {8, 109, 5000}, {8, 148, 500}, {8, 149, 5000},
    };
    for (const Preset& p : kStartImage) model.write_register(p.bank, p.number, p.value);
}

}  // namespace hwsim
