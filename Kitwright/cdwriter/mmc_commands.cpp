/*
 * Turns typed arguments into SCSI and MMC command blocks and sends them through cdw_exec. A local
 * builder sets the opcode and block length, the wrapper fills further bytes by offset, and run()
 * adds the transfer direction and buffer. No state is kept here between calls, and cdw_exec's
 * result is the return value. Where a block carries a byte length, it must match the count given
 * to run(), so change both together.
 */
#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

// A command block with fields placed by the caller.
struct Cdb {
    ScsiRequest request;
    Cdb(uint8_t opcode, uint8_t length) {
        request.cdb[0] = opcode;
        request.cdb_length = length;
    }
    uint8_t& operator[](size_t i) { return request.cdb[i]; }
    bool run(DriveContext& c, DataDirection direction = DataDirection::none, const uint8_t* data = nullptr,
             uint32_t length = 0) {
        request.direction = direction;
        // The request has one non-const pointer for both directions, so const is cast away here. A
        // buffer passed with DataDirection::in must be writable, as the reply lands in it.
        request.data = const_cast<uint8_t*>(data);
        request.data_length = length;
        return cdw_exec(c, request);
    }
};

// 176 is single speed in kB/s, so 4 gives 704. Zero or less gives 0xFFFF, which asks for the
// drive's maximum; multiples up to 372 (65472) fit the 16-bit field.
uint16_t speed_field(int multiple) { return multiple <= 0 ? 0xFFFF : static_cast<uint16_t>(multiple * 176); }

}  // namespace

bool cdw_test_unit_ready(DriveContext& c) { return Cdb(0x00, 6).run(c); }
bool cdw_rezero_unit(DriveContext& c) { return Cdb(0x01, 6).run(c); }

bool cdw_inquiry(DriveContext& c, uint8_t* reply, uint8_t allocation) {
    Cdb cdb(0x12, 6);
    cdb[4] = allocation;
    return cdb.run(c, DataDirection::in, reply, allocation);
}

bool cdw_start_stop_unit(DriveContext& c, bool immediate, bool load) {
    Cdb cdb(0x1B, 6);
    cdb[1] = immediate ? 1 : 0;
    // Bit 1 asks for a load or eject and bit 0 chooses start or stop: 3 loads and starts, 2 stops
    // and ejects.
    cdb[4] = load ? 3 : 2;
    return cdb.run(c);
}

bool cdw_prevent_allow_removal(DriveContext& c, bool prevent) {
    Cdb cdb(0x1E, 6);
    cdb[4] = prevent ? 1 : 0;
    return cdb.run(c);
}

bool cdw_read10(DriveContext& c, uint32_t address, uint16_t blocks, uint8_t* data) {
    Cdb cdb(0x28, 10);
    put_be32(&cdb[2], address);
    put_be16(&cdb[7], blocks);
    return cdb.run(c, DataDirection::in, data, blocks * kSectorSize);
}

bool cdw_write10(DriveContext& c, uint32_t address, uint16_t blocks, const uint8_t* data) {
    Cdb cdb(0x2A, 10);
    put_be32(&cdb[2], address);
    put_be16(&cdb[7], blocks);
    return cdb.run(c, DataDirection::out, data, blocks * kSectorSize);
}

bool cdw_synchronize_cache(DriveContext& c, bool immediate) {
    Cdb cdb(0x35, 10);
    // The immediate flag is bit 1 in this command, not bit 0 as in start/stop and close.
    cdb[1] = immediate ? 2 : 0;
    return cdb.run(c);
}

bool cdw_read_toc(DriveContext& c, bool msf, uint8_t format, uint8_t track, uint8_t* reply, uint8_t allocation) {
    Cdb cdb(0x43, 10);
    cdb[1] = msf ? 2 : 0;
    cdb[2] = format;
    cdb[6] = track;
    cdb[8] = allocation;
    return cdb.run(c, DataDirection::in, reply, allocation);
}

bool cdw_get_configuration(DriveContext& c, bool one_feature, uint16_t feature, uint8_t* reply, uint16_t allocation) {
    Cdb cdb(0x46, 10);
    cdb[1] = one_feature ? 2 : 0;
    put_be16(&cdb[2], feature);
    put_be16(&cdb[7], allocation);
    return cdb.run(c, DataDirection::in, reply, allocation);
}

bool cdw_read_disc_information(DriveContext& c, uint8_t* reply, uint16_t allocation) {
    Cdb cdb(0x51, 10);
    put_be16(&cdb[7], allocation);
    return cdb.run(c, DataDirection::in, reply, allocation);
}

bool cdw_read_track_information(DriveContext& c, uint8_t track, uint8_t* reply) {
    Cdb cdb(0x52, 10);
    // Address type 1 makes bytes 2 to 5 a track number, of which only the lowest byte is needed.
    cdb[1] = 1;
    cdb[5] = track;
    cdb[8] = 38;
    return cdb.run(c, DataDirection::in, reply, 38);
}

bool cdw_reserve_track(DriveContext& c, uint32_t blocks) {
    Cdb cdb(0x53, 10);
    put_be32(&cdb[5], blocks);
    return cdb.run(c);
}

bool cdw_mode_select10(DriveContext& c, const uint8_t* parameters, uint16_t length) {
    Cdb cdb(0x55, 10);
    cdb[1] = 0x10;
    put_be16(&cdb[7], length);
    return cdb.run(c, DataDirection::out, parameters, length);
}

bool cdw_mode_sense10(DriveContext& c, uint8_t page, bool defaults, uint8_t* reply, uint16_t allocation) {
    Cdb cdb(0x5A, 10);
    // The top two bits choose the kind of values and the low six the page: page 5 gives 0x85 for
    // the defaults, 0x05 for the current values.
    cdb[2] = static_cast<uint8_t>(page + (defaults ? 0x80 : 0));
    put_be16(&cdb[7], allocation);
    return cdb.run(c, DataDirection::in, reply, allocation);
}

bool cdw_close_track_session(DriveContext& c, bool immediate, bool session) {
    Cdb cdb(0x5B, 10);
    cdb[1] = immediate ? 1 : 0;
    cdb[2] = session ? 2 : 1;
    // Closing a track needs a track number, and 0xFF names the invisible or incomplete track. A
    // session close leaves the field zero.
    if (!session) cdb[5] = 0xFF;
    return cdb.run(c);
}

bool cdw_read_buffer_capacity(DriveContext& c, uint8_t* reply) {
    Cdb cdb(0x5C, 10);
    cdb[8] = 32;
    return cdb.run(c, DataDirection::in, reply, 32);
}

bool cdw_blank(DriveContext& c, bool fast) {
    Cdb cdb(0xA1, 12);
    // 0x11 joins the immediate bit 0x10 with blanking type 1, the minimal erase, so the command
    // returns while the drive still works. 0 is a full erase that completes only when done.
    cdb[1] = fast ? 0x11 : 0;
    return cdb.run(c);
}

bool cdw_format_unit(DriveContext& c, const uint8_t* parameters12) {
    Cdb cdb(0x04, 6);
    cdb[1] = 0x11;
    return cdb.run(c, DataDirection::out, parameters12, 12);
}

bool cdw_set_streaming(DriveContext& c, const uint8_t* descriptor28) {
    Cdb cdb(0xB6, 12);
    put_be16(&cdb[9], 28);
    return cdb.run(c, DataDirection::out, descriptor28, 28);
}

bool cdw_set_cd_speed(DriveContext& c, int read_multiple, int write_multiple) {
    Cdb cdb(0xBB, 12);
    put_be16(&cdb[2], speed_field(read_multiple));
    put_be16(&cdb[4], speed_field(write_multiple));
    return cdb.run(c);
}

bool cdw_send_dvd_structure(DriveContext& c, const uint8_t* data, uint16_t length) {
    Cdb cdb(0xBF, 12);
    // The structure format is fixed here, so the data must follow that format's layout.
    cdb[7] = 0x0F;
    put_be16(&cdb[8], length);
    return cdb.run(c, DataDirection::out, data, length);
}

bool cdw_read_format_capacities(DriveContext& c, uint8_t* reply) {
    Cdb cdb(0x23, 10);
    cdb[8] = 248;
    return cdb.run(c, DataDirection::in, reply, 248);
}

}  // namespace cdw
