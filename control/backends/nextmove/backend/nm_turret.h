#pragma once
// The serial turret's part of the NextMove back-end: the turret command
// step of the turret tool changes, the turret's current station, and the
// hook that lets the turret take part in homing.

#include <cstdint>

struct ControlContext;

namespace nextmove {

// Callback command: sends one turret command to the board in step with the
// motion queue (value: code x 65536 + argument); code 2 waits for the
// board's "ready" (input 193). Does nothing off the NextMove back-end.
int32_t nm_turret_command(void* first, void* second, int32_t message);
// The attached serial turret's current station (callers make sure one is attached).
int nm_turret_station(ControlContext* ctx);
// Makes the turret steps and the homing hook this back-end's.
void nm_install_turret_commands();

}  // namespace nextmove
