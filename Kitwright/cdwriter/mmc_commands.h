/*
 * Offers a call for each drive command the writer needs, plus helpers that pack and unpack
 * big-endian fields. Callers pass a DriveContext, supply the buffers and decode the raw replies
 * themselves. Calls without a length parameter transfer a fixed size, so the buffer must already
 * be that large.
 */
#pragma once
// The multimedia commands the writer sends: each builds its command block
// (multi-byte fields big-endian, other bytes zero) and returns whether it
// completed without error.

#include <cstdint>

#include "Kitwright/cdwriter/drive_context.h"

namespace cdw {

constexpr uint32_t kSectorSize = 2048;

bool cdw_test_unit_ready(DriveContext& c);
bool cdw_rezero_unit(DriveContext& c);
bool cdw_inquiry(DriveContext& c, uint8_t* reply, uint8_t allocation);
bool cdw_start_stop_unit(DriveContext& c, bool immediate, bool load);
bool cdw_prevent_allow_removal(DriveContext& c, bool prevent);
// Fills blocks * 2048 bytes of data: 16 blocks need 32768. One call carries at most 65535 blocks.
bool cdw_read10(DriveContext& c, uint32_t address, uint16_t blocks, uint8_t* data);
bool cdw_write10(DriveContext& c, uint32_t address, uint16_t blocks, const uint8_t* data);
bool cdw_synchronize_cache(DriveContext& c, bool immediate);
// The 8-bit allocation caps a reply at 255 bytes, room for a 4-byte header and 31 whole
// descriptors of 8 bytes.
bool cdw_read_toc(DriveContext& c, bool msf, uint8_t format, uint8_t track, uint8_t* reply, uint8_t allocation);
bool cdw_get_configuration(DriveContext& c, bool one_feature, uint16_t feature, uint8_t* reply, uint16_t allocation);
bool cdw_read_disc_information(DriveContext& c, uint8_t* reply, uint16_t allocation);
// The reply buffer must hold 38 bytes.
bool cdw_read_track_information(DriveContext& c, uint8_t track, uint8_t* reply);
bool cdw_reserve_track(DriveContext& c, uint32_t blocks);
bool cdw_mode_select10(DriveContext& c, const uint8_t* parameters, uint16_t length);
bool cdw_mode_sense10(DriveContext& c, uint8_t page, bool defaults, uint8_t* reply, uint16_t allocation);
bool cdw_close_track_session(DriveContext& c, bool immediate, bool session);
// The reply buffer must hold 32 bytes.
bool cdw_read_buffer_capacity(DriveContext& c, uint8_t* reply);
bool cdw_blank(DriveContext& c, bool fast);
bool cdw_format_unit(DriveContext& c, const uint8_t* parameters12);
bool cdw_set_streaming(DriveContext& c, const uint8_t* descriptor28);
bool cdw_set_cd_speed(DriveContext& c, int read_multiple, int write_multiple);
bool cdw_send_dvd_structure(DriveContext& c, const uint8_t* data, uint16_t length);
// The reply buffer must hold 248 bytes.
bool cdw_read_format_capacities(DriveContext& c, uint8_t* reply);

// Big-endian fields of replies and command blocks.
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more would reach
// the sign bit.
inline uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
inline void put_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
// Shifts by 24, 16, 8 and 0, so 0x00012345 is stored as 00 01 23 45.
inline void put_be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace cdw
