#pragma once
// The new stepper card's registers and bits, by their numbers on the card:
// the card's set-up, its inputs and outputs and its tool-changer commands
// all reach the same ones.

#include <cstdint>

namespace pravo::new_card {

inline constexpr std::uint32_t kEncoderFreeze = 55;
inline constexpr std::uint32_t kRearmIndex = 53;
inline constexpr std::uint32_t kClockControlStrobe = 64;
inline constexpr std::uint32_t kSpindle = 80;
inline constexpr std::uint32_t kArmIndex = 96;
inline constexpr std::uint32_t kLoadData = 112;
inline constexpr std::uint32_t kPower = 128;
inline constexpr std::uint32_t kBank144 = 144;
inline constexpr std::uint32_t kClockEnable = 160;
inline constexpr std::uint32_t kFreezeStatus = 177;
inline constexpr std::uint32_t kResetEstop = 178;
inline constexpr std::uint32_t kPause = 208;
inline constexpr std::uint32_t kInputWord = 212;
inline constexpr std::uint32_t kEncoderLatch = 216;
inline constexpr std::uint32_t kBank224 = 224;
inline constexpr std::uint32_t kThreadClockWord = 7606;
inline constexpr std::uint8_t kAmpPower = 0x02;
inline constexpr std::uint32_t kHardEstopMode = 0x100;
inline constexpr std::uint32_t kIndexLatchEnable = 0x800;
inline constexpr std::uint32_t kIndexLatched = 0x04000000;

}  // namespace pravo::new_card
