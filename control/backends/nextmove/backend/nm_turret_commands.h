#pragma once
// Serial-turret commands in step with the motion queue. The NextMove
// back-end does not talk to the turret board itself: the turret changer
// attaches itself as the back-end's turret port, and the callback blocks of
// its tool-change sequences reach the board through that port when the
// queue gets to them.

#include <cstdint>

#include "control/kernel/command_records.h"

namespace nextmove {

class CNM;

// What the turret changer gives the back-end.
class NmTurretPort {
public:
    virtual ~NmTurretPort() = default;
    // Queues one board command (with its byte argument when `has_argument`);
    // 0 when it was taken, else the changer's failure.
    virtual int SendTurretCommand(int command, int argument, bool has_argument) = 0;
    // The changer's error mark, read and cleared.
    virtual bool TakeError() = 0;
    // The 16-bit current-station value.
    virtual uint16_t CurrentStation() const = 0;
};

// The attached turret changer (null: none). The changer detaches itself
// before it goes.
void nm_set_turret_port(NmTurretPort* port);
NmTurretPort* nm_turret_port();

// Turret command codes of the callback block (0..9; above 9 nothing is sent).
enum NmTurretCode : int32_t {
    TURRET_GOTO_STATION = 0,
    TURRET_GOTO_STATION_B = 1,
    TURRET_WAIT_READY = 2,
    TURRET_CODE_3 = 3,
    TURRET_CODE_4 = 4,
    TURRET_CODE_5 = 5,
    TURRET_CODE_6 = 6,
    TURRET_CLAMP = 7,
    TURRET_CODE_8 = 8,
    TURRET_CODE_9 = 9,
};

// The board command of a code and its argument: the command number
// (0: none) and whether the argument byte goes with it.
struct TurretCommand {
    int command = 0;
    int argument = 0;
    bool hasArgument = false;
};
TurretCommand nm_turret_command_of(int32_t code, int32_t argument);

// The callback block of one turret command.
CommandBlock* nm_new_turret_command(int32_t code, int32_t argument);
int32_t nm_turret_command(void* first, void* second, int32_t message);

// The attached changer's current station (only valid with one attached).
uint16_t nm_turret_station();
// The angle (degrees) at which the serial spindle locks holder `index`;
// 0 for another spindle or an index outside 0..3.
double nm_xt_holder_angle(CNM* device, int index);

}  // namespace nextmove
