#pragma once
// Device-control codes of the NextMove card's driver. Every call carries its
// input as 32-bit little-endian values and answers a 32-bit status first.

#include <cstdint>

namespace nextmove {

enum DeviceCode : uint32_t {
    kIoTransact = 0x9C40A670,
    kIoReadDpr32 = 0x9C41664C,
    kIoWriteDpr = 0x9C41A604,
    kIoReadDpr16 = 0x9C41665C,
    kIoWriteDpr16 = 0x9C41A640,
    kIoReadConsoleByte = 0x9C416644,
    kIoWriteConsoleByte = 0x9C416648,
    kIoResetCard = 0x9C40A628,
    kIoLoadCoff = 0x9C40A62C,
    kIoDownloadProgram = 0x9C41A668,
    kIoUploadProgram = 0x9C416678,
    kIoIsCardPresent = 0x9C41A618,
    kIoEventHandler = 0x9C41A674,
};

// The dual-port image file: this many 32-bit cells (the PCI card's 4096
// words; the ISA card uses the low 16 bits of the first 1024), then the
// address latch that port-level access writes, as the ISA address port does.
inline constexpr uint32_t kImageWords = 4096;
inline constexpr uint32_t kImageAddressLatch = 4096;
inline constexpr uint32_t kImageCells = 4100;

}  // namespace nextmove
