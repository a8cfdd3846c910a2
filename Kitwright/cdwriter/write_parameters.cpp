#include <cstring>

#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

constexpr uint8_t kWriteParametersPage = 0x05;

// DVD-R, DVD-RW and DDCD-R/RW are written session at once.
bool session_at_once(int disc_type) {
    switch (disc_type) {
    case kDiscDvdR:
    case 7:
    case kDiscDvdRwRestricted:
    case kDiscDvdRwSequential:
    case kDiscDdCdR:
    case kDiscDdCdRw: return true;
    default: return false;
    }
}

}  // namespace

bool cdw_set_write_parameters(DriveContext& c, bool test_write, bool underrun_protection, bool multi_session,
                              int disc_type) {
    uint8_t reply[512] = {};
    if (!cdw_mode_sense10(c, kWriteParametersPage, false, reply, sizeof reply)) return false;
    const size_t offset = reply[8] == kWriteParametersPage ? 8 : 16;
    const uint8_t page_length = reply[offset + 1];
    uint8_t* page = reply + offset;
    std::memset(page, 0, size_t{page_length} + 2);
    page[0] = kWriteParametersPage;
    page[1] = page_length;
    uint8_t write_type = 1;  // track at once
    uint8_t track_mode = 4;  // data, uninterrupted
    if (session_at_once(disc_type)) {
        write_type = 2;
        track_mode = 5;
    }
    page[2] = write_type;
    if (test_write) page[2] |= 0x10;
    if (underrun_protection && c.capabilities.underrun_protection) page[2] |= 0x40;
    page[3] = track_mode;
    if (multi_session && !test_write) page[3] |= 0xC0;
    page[4] = 8;  // mode 1, 2048 bytes
    page[8] = 0;  // session format CD-DA / CD-ROM
    const uint16_t length = static_cast<uint16_t>(offset + 2 + page_length);
    // The header goes back as the drive sent it.
    return cdw_mode_select10(c, reply, length);
}

}  // namespace cdw
