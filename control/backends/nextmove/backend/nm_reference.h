#pragma once
// The reference return on the card: a sequence that homes (or checks) the
// axes one by one in the configured order, each with a home search the card
// runs itself, and then marks the machine homed or reports the check.

#include <cstdint>
#include <functional>

struct CommandBlock;
struct ExecEngine;

namespace nextmove {

// Transform of CMD_REFERENCE_RETURN: the sequence in its place (null when
// out of memory).
CommandBlock* nm_reference_transform(ExecEngine* engine, CommandBlock* block);
// The generator: one command per call; with no engine it frees its state.
int32_t nm_reference_sequence(ExecEngine* engine, CommandBlock* sequence);
// The home search of one axis (callback command; its argument holds the
// axis in the low byte, bit 8 the home direction, bit 9 set mode).
int32_t nm_handle_home_move(void* first, void* second, int32_t message);

// The serial turret changer's part of homing: when set, it is asked at the
// start (code 9) and the end (code 2, 3000 ms) of a set-mode reference
// return for a command block to emit (null: nothing to do).
using NmTurretCommand = std::function<CommandBlock*(ExecEngine* engine, int32_t code, int32_t value)>;
void nm_set_reference_turret_hook(NmTurretCommand hook);

}  // namespace nextmove
