// Random image files into the loader: it must refuse or accept them without
// reading or writing outside its buffers (run under the address sanitizer).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Lib/Pontiro/firmware_image.h"
#include "Lib/Pontiro/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small image buffer makes the size limit reachable by the fuzzer.
    constexpr size_t kCapacity = 1 << 16;
    std::vector<uint8_t> file(data, data + size);
    auto image = std::make_unique<uint8_t[]>(kCapacity);
    uint32_t word = 0;
    const int32_t result = pontiro::unpack_firmware_image(file.data(), file.size(), image.get(), kCapacity,
                                                          pontiro::default_shared_constants(), word);
    if (result > static_cast<int32_t>(kCapacity - 8)) __builtin_trap();
    return 0;
}
