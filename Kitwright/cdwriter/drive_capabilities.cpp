/*
 * Finds out what a drive can read and write and which kind of disc it holds.
 * cdw_read_capabilities() merges the capabilities mode page with two GET CONFIGURATION features in
 * a local copy, and replaces the drive's stored capabilities only at the end. cdw_disc_type() asks
 * for the current profile and falls back on older commands when the drive does not know that one.
 * Replies start zeroed, so fields a drive leaves out read as 0.
 */
#include <cstring>

#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

constexpr uint8_t kCapabilitiesPage = 0x2A;

// The page stands behind the 8-byte mode header, or behind a block
// descriptor as well.
const uint8_t* page_in_reply(const uint8_t* reply, uint8_t page) {
    // The page code is the low six bits; the mask drops the flag bits above it. When neither place
    // matches, the usual one behind the header is taken.
    if ((reply[8] & 0x3F) == page) return reply + 8;
    if ((reply[16] & 0x3F) == page) return reply + 16;
    return reply + 8;
}

bool read_page(DriveContext& c, bool defaults, Capabilities& caps) {
    uint8_t reply[128] = {};
    if (!cdw_mode_sense10(c, kCapabilitiesPage, defaults, reply, sizeof reply)) return false;
    std::memcpy(caps.page, page_in_reply(reply, kCapabilitiesPage), sizeof caps.page);
    caps.max_read_speed = cdw_speed_multiple(be16(caps.page + 8));
    caps.max_write_speed = cdw_speed_multiple(be16(caps.page + 18));
    // The default values say nothing about the present speeds, so these are filled only from the
    // current page.
    if (!defaults) {
        caps.current_read_speed = cdw_speed_multiple(be16(caps.page + 14));
        caps.current_write_speed = cdw_speed_multiple(be16(caps.page + 20));
    }
    return true;
}

// GET CONFIGURATION of one feature; the feature's first data byte, or -1
// when the reply does not name it.
int feature_flags(DriveContext& c, uint16_t feature) {
    uint8_t reply[32] = {};
    if (!cdw_get_configuration(c, true, feature, reply, sizeof reply)) return -1;
    // The length in the first four bytes does not count itself: 4 means a header without any
    // feature, 8 a header with one bare descriptor. The descriptor begins at byte 8 and its data
    // at byte 12.
    if (be32(reply) < 8 || be16(reply + 8) != feature) return -1;
    return reply[12];
}

}  // namespace

bool cdw_read_capabilities(DriveContext& c) {
    Capabilities caps;
    bool read = read_page(c, true, caps);
    // The current page is read second so that its values replace the defaults. The call stands
    // left of the ||, because on the right a first success would skip it.
    read = read_page(c, false, caps) || read;
    if (!read) {
        c.capabilities = Capabilities{};
        return false;
    }
    uint8_t underrun_page[128];
    // Bit 7 of byte 4 reports the protection. Failing that, it is enough that the drive answers
    // for page 30h; the contents are not looked at.
    caps.underrun_protection = (caps.page[4] & 0x80) != 0 || cdw_mode_sense10(c, 0x30, false, underrun_page, 128);
    const uint8_t reads = caps.page[2], writes = caps.page[3];
    caps.read_cdr = reads & 0x01;
    caps.read_cdrw = reads & 0x02;
    caps.read_dvdrom = reads & 0x08;
    caps.read_dvdr = reads & 0x10;
    caps.read_dvdram = reads & 0x20;
    caps.write_cdr = writes & 0x01;
    caps.write_cdrw = writes & 0x02;
    caps.write_dvdr = writes & 0x10;
    caps.write_dvdram = writes & 0x20;
    // Naming the DVD+RW feature at all means reading works; bit 0 adds writing. -1 leaves both
    // false.
    if (int plus_rw = feature_flags(c, 0x2A); plus_rw >= 0) {
        caps.read_dvdplusrw = true;
        caps.write_dvdplusrw = plus_rw & 0x01;
    }
    // This feature covers writing DVD-R, with bit 1 for DVD-RW. It only adds to what the mode page
    // reported and never takes a capability away.
    if (int dash_r = feature_flags(c, 0x2F); dash_r >= 0) {
        caps.read_dvdr = caps.write_dvdr = true;
        caps.write_dvdrw = dash_r & 0x02;
    }
    c.capabilities = caps;
    return true;
}

int cdw_disc_type(DriveContext& c) {
    uint8_t reply[120] = {};
    if (cdw_get_configuration(c, false, 0, reply, 115)) {
        // Bytes 6 and 7 are the current profile. Once the drive answers, a profile not listed here
        // is unknown; the steps below serve only drives that refuse the command.
        switch (be16(reply + 6)) {
        case 0x0008: return kDiscCdRom;
        case 0x0009: return kDiscCdR;
        case 0x000A: return kDiscCdRw;
        case 0x0010: return kDiscDvdRom;
        case 0x0011: return kDiscDvdR;
        case 0x0012: return kDiscDvdRam;
        case 0x0013: return kDiscDvdRwRestricted;
        case 0x0014: return kDiscDvdRwSequential;
        case 0x001A: return kDiscDvdPlusRw;
        case 0x001B: return kDiscDvdPlusR;
        case 0x0020: return kDiscDdCdRom;
        case 0x0021: return kDiscDdCdR;
        case 0x0022: return kDiscDdCdRw;
        default: return kDiscUnknown;
        }
    }
    std::memset(reply, 0, sizeof reply);
    if (cdw_read_toc(c, true, 4, 0, reply, 30)) {
        // An ATIP has the top bit of this byte set, and a pressed disc has no ATIP. Bit 6 then
        // tells rewritable from write-once.
        if (!(reply[6] & 0x80)) return kDiscCdRom;
        return (reply[6] & 0x40) ? kDiscCdRw : kDiscCdR;
    }
    // Cleared again so that nothing left by the TOC reply can pass for disc information.
    std::memset(reply, 0, sizeof reply);
    if (cdw_read_disc_information(c, reply, 66)) return (reply[2] & 0x10) ? kDiscCdRw : kDiscCdR;
    // A disc that answers none of these but is ready is taken for a pressed CD.
    return cdw_test_unit_ready(c) ? kDiscCdRom : kDiscUnknown;
}

}  // namespace cdw
