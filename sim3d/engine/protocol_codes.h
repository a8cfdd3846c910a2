#pragma once
// The copy-data codes and window messages between a render window, its
// host and the serial link.

#include <cstdint>

namespace ko3d {

inline constexpr std::uint32_t COPYDATA_SIM_COMMAND = 0x8064;  // one command line to a render window
inline constexpr std::uint32_t COPYDATA_SIM_REPLY = 0x8065;    // one reply line to the host
inline constexpr std::uint32_t COPYDATA_SERIAL_BYTES = 1;      // raw bytes from the serial link

inline constexpr std::uint32_t WM_SIM_OBJECT_CREATED = 0x8000;    // posted, lParam internal id
inline constexpr std::uint32_t WM_SIM_OBJECT_DELETED = 0x8001;    // sent, wParam the name during the call
inline constexpr std::uint32_t WM_SIM_CONVEYER_CREATED = 0x8002;  // posted
inline constexpr std::uint32_t WM_SIM_OBJECT_CLICKED = 0x8003;    // posted, wParam the tag hit
inline constexpr std::uint32_t WM_SIM_OBJECT_GRASPED = 0x8004;    // posted

// One copy-data message as it arrives: {dwData, cbData, lpData}.
struct SimCopyData {
    std::uintptr_t dwData = 0;
    std::int32_t cbData = 0;
    const void* lpData = nullptr;
};

}  // namespace ko3d
