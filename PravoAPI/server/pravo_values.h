#pragma once
// The values the server's methods share: the failure a bad argument returns
// and the word a VARIANT_BOOL flag is sent to the engine as (true is -1).

#include <cstdint>

#include "PravoAPI/server/pravo_interface.h"

namespace pravo {

inline constexpr ComResult kE_INVALIDARG = platform::com::make_hresult(0x80070057u);

inline std::uint32_t flagWord(VARIANT_BOOL value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

}  // namespace pravo
