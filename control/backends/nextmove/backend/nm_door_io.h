#pragma once
// The card's inputs and outputs that the door, its lock and the air supply
// use, shared by the door commands of a program and the operator's door.

#include <cstdint>

namespace nextmove::door_io {

inline constexpr int kSpindle = 0;
inline constexpr int kAuxAir = 3;
inline constexpr int kDoorActuator = 101;
inline constexpr int kDoorLock = 102;
inline constexpr int kAirPressure = 4;
inline constexpr int kSpindleRotating = 222;
inline constexpr uint32_t kLockReleaseMs = 100;

}  // namespace nextmove::door_io
