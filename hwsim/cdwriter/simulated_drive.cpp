/*
 * Answers a CD/DVD writer's SCSI commands from a disc held in memory. SimulatedBus::open wraps a
 * drive in a SimulatedDevice, whose requests go to SimulatedDrive::execute; that logs each one and
 * picks a handler by the first command byte. Handlers run with the drive's mutex held, so they
 * must not call the public methods that lock it again. Writes and closes move the shared disc_
 * along, and the information commands report from it. A MODE SELECT has to come before the session
 * close if the disc is to stay appendable, because close reads the stored write page.
 */
#include "hwsim/cdwriter/simulated_drive.h"

#include <algorithm>
#include <cstring>

namespace hwsim {
namespace {

using cdw::ScsiRequest;

constexpr uint32_t kSector = 2048;
constexpr uint8_t kNotReady = 2, kIllegalRequest = 5, kMediumError = 3;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Each byte is widened to uint32_t before its shift: a first byte of 0x80 or more shifted by 24 as
// a plain int would run into the sign bit.
uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    d[at] = static_cast<uint8_t>(v >> 8);
    d[at + 1] = static_cast<uint8_t>(v);
}
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Fixed-width field: a longer string is cut at `width`, a shorter one is filled with spaces, not
// NULs.
void text(std::vector<uint8_t>& d, size_t at, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) d[at + i] = i < s.size() ? static_cast<uint8_t>(s[i]) : ' ';
}
// Minutes, seconds and frames at 75 frames a second, counted from 150 frames before sector 0.
// Address 0 gives 0:02:00; address 18300 gives 18450 frames, which is 4:06:00.
void msf(std::vector<uint8_t>& d, size_t at, uint32_t address) {
    const uint32_t frames = address + 150;
    d[at] = 0;
    d[at + 1] = static_cast<uint8_t>(frames / 4500);
    d[at + 2] = static_cast<uint8_t>(frames / 75 % 60);
    d[at + 3] = static_cast<uint8_t>(frames % 75);
}

// One opened handle. It shares ownership of the drive, so the drive outlives the bus entry while a
// handle is open, and several handles see the same disc, log and pending awkward answers.
class SimulatedDevice : public cdw::ScsiDevice {
public:
    SimulatedDevice(std::shared_ptr<SimulatedDrive> drive, bool has_address, uint8_t target)
        : drive_(std::move(drive)), has_address_(has_address), target_(target) {
        drive_->opened();
    }
    cdw::CallResult execute(ScsiRequest& request) override { return drive_->execute(request); }
    std::optional<cdw::ScsiAddress> address() override {
        if (!has_address_) return std::nullopt;
        return cdw::ScsiAddress{1, target_, 0};
    }

private:
    std::shared_ptr<SimulatedDrive> drive_;
    bool has_address_;
    uint8_t target_;
};

}  // namespace

SimulatedDrive::SimulatedDrive(SimulatedDriveSettings settings) : settings_(std::move(settings)) {
    // Page code and length byte come first: 0x32 is 50, the 52 bytes less these two. The rest
    // stays zero until a MODE SELECT, so a session closed before one finalises the disc.
    write_page_.assign(52, 0);
    write_page_[0] = 0x05;
    write_page_[1] = 0x32;
}

// Decides both whether BLANK is accepted and whether disc information sets its 0x10 bit. The
// default profile 0x0009 is not in the list.
bool SimulatedDrive::rewritable() const {
    return disc_.profile == 0x000A || disc_.profile == 0x0013 || disc_.profile == 0x0014 || disc_.profile == 0x001A ||
           disc_.profile == 0x0012;
}

// Fills fixed-format sense data; byte 7 counts what follows the first 8 bytes, so 10 makes 18. It
// only marks the request: the calling handler still has to return or break.
void SimulatedDrive::check_condition(ScsiRequest& r, uint8_t key, uint8_t asc, uint8_t ascq) {
    r.status = cdw::kStatusCheckCondition;
    std::memset(r.sense, 0, sizeof r.sense);
    r.sense[0] = 0x70;
    r.sense[2] = key;
    r.sense[7] = 10;
    r.sense[12] = asc;
    r.sense[13] = ascq;
    r.sense_length = 18;
}

// Clears the whole buffer, then copies as much as fits. A host asking for only the header still
// reads the full length there and can ask again with a larger buffer.
void SimulatedDrive::reply(ScsiRequest& r, const std::vector<uint8_t>& data) {
    std::memset(r.data, 0, r.data_length);
    std::memcpy(r.data, data.data(), std::min<size_t>(data.size(), r.data_length));
}

cdw::CallResult SimulatedDrive::execute(ScsiRequest& r) {
    std::lock_guard guard(mutex_);
    commands_.emplace_back(r.cdb, r.cdb + r.cdb_length);
    // Reported once, to whichever command comes next. That command is in the log but is not
    // carried out, and the flag is cleared first so that a retry gets through.
    if (medium_changed_) {
        medium_changed_ = false;
        check_condition(r, 6, 0x28);
        return cdw::CallResult{false, cdw::kErrorMediaChanged};
    }
    const uint8_t* cdb = r.cdb;
    const bool loaded = disc_.present;
    switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
        if (!loaded) check_condition(r, kNotReady, 0x3A);
        break;
    case 0x12: {  // INQUIRY
        std::vector<uint8_t> d(64, 0);
        d[0] = settings_.peripheral_type;
        // Additional length: the 64 bytes less the first 5.
        d[4] = 59;
        text(d, 8, settings_.vendor, 8);
        text(d, 16, settings_.product, 16);
        text(d, 32, settings_.revision, 4);
        reply(r, d);
        break;
    }
    case 0x5A: mode_sense(r); break;
    case 0x55: {  // MODE SELECT(10)
        const size_t length = be16(cdb + 7);
        // The page follows the 8-byte header, or an 8-byte block descriptor after it. A 60-byte
        // list with 0x05 at byte 8 stores 52 bytes from there; a 68-byte list with a descriptor
        // stores 52 from byte 16.
        const size_t offset = length > 16 && r.data[8] != 0x05 ? 16 : 8;
        if (length <= offset + 2 || r.data[offset] != 0x05) {
            check_condition(r, kIllegalRequest, 0x26);
            break;
        }
        // Replaces the whole page, so its size follows the host's list; later readers check the
        // size before indexing.
        write_page_.assign(r.data + offset, r.data + length);
        break;
    }
    case 0x46: get_configuration(r); break;
    case 0x43: read_toc(r); break;
    case 0x51: disc_information(r); break;
    case 0x52: track_information(r); break;
    case 0x2A: write(r); break;
    case 0x28: read(r); break;
    case 0x5B: close(r); break;
    case 0x53: disc_.reserved = be32(cdb + 5); break;
    case 0x5C: {  // READ BUFFER CAPACITY
        std::vector<uint8_t> d(12, 0);
        put16(d, 0, 10);
        put32(d, 4, 2 * 1024 * 1024);
        put32(d, 8, 1024 * 1024);
        reply(r, d);
        break;
    }
    case 0xA1:  // BLANK
        if (!rewritable()) {
            check_condition(r, kIllegalRequest, 0x30, 0x05);
            break;
        }
        disc_.sectors.clear();
        disc_.sessions.clear();
        disc_.finalised = false;
        disc_.next_writable = 0;
        break;
    // Accepted without effect: the status and data buffer stay as the caller passed them.
    case 0x01:
    case 0x1B:
    case 0x1E:
    case 0x35:
    case 0xBB:
    case 0xB6:
    case 0xBF:
    case 0x04:
    case 0x23: break;
    default: check_condition(r, kIllegalRequest, 0x20);
    }
    // The transport worked even when the drive refused the command; the refusal is in r.status and
    // the sense data. Only a changed medium returns false.
    return cdw::CallResult{true, 0};
}

void SimulatedDrive::mode_sense(ScsiRequest& r) {
    const uint8_t page = r.cdb[2] & 0x3F;
    std::vector<uint8_t> body;
    if (page == 0x2A) {
        body.assign(30, 0);
        body[0] = 0x2A;
        body[1] = 28;
        body[2] = 0x3B;  // reads CD-R, CD-RW, DVD-ROM, DVD-R, DVD-RAM
        body[3] = settings_.write_bits;
        body[4] = settings_.underrun_bit ? 0x80 : 0;
        put16(body, 8, settings_.max_read_kbps);
        put16(body, 14, settings_.max_read_kbps);
        put16(body, 18, settings_.max_write_kbps);
        put16(body, 20, settings_.max_write_kbps);
    } else if (page == 0x05) {
        body = write_page_;
    } else {
        check_condition(r, kIllegalRequest, 0x24);
        return;
    }
    // The length field leaves out its own two bytes: the 30-byte capabilities page gives 8 + 30 -
    // 2 = 36, or 44 with the block descriptor.
    const size_t header = settings_.block_descriptor ? 16 : 8;
    std::vector<uint8_t> d(header + body.size(), 0);
    put16(d, 0, static_cast<uint32_t>(d.size() - 2));
    if (settings_.block_descriptor) d[7] = 8;
    std::copy(body.begin(), body.end(), d.begin() + static_cast<long>(header));
    reply(r, d);
}

void SimulatedDrive::get_configuration(ScsiRequest& r) {
    if (!settings_.knows_get_configuration) {
        check_condition(r, kIllegalRequest, 0x20);
        return;
    }
    const uint16_t feature = be16(r.cdb + 2);
    std::vector<uint8_t> d(16, 0);
    // An 8-byte header and one 8-byte feature descriptor; the length leaves out its own 4 bytes.
    put32(d, 0, 12);
    put16(d, 6, disc_.present ? disc_.profile : 0);
    if ((r.cdb[1] & 3) == 2) {
        const bool dash_r = feature == 0x2F && (settings_.write_bits & 0x10);
        if (!dash_r) {
            // Length 4 means the header alone, which tells the host the requested feature is
            // absent. The default write_bits of 0x03 lacks 0x10, so feature 0x2F ends here.
            put32(d, 0, 4);
        } else {
            put16(d, 8, feature);
            d[11] = 4;
            d[12] = 0x02;  // writes DVD-RW too
        }
    }
    reply(r, d);
}

void SimulatedDrive::read_toc(ScsiRequest& r) {
    const uint8_t format = r.cdb[2] & 0x0F;
    std::vector<uint8_t> d(120, 0);
    if (format == 4) {  // ATIP
        put16(d, 0, 26);
        d[6] = settings_.atip_byte6;
        d[8] = 0x61;
        d[12] = 79;  // lead-out start 79:59:74
        d[13] = 59;
        d[14] = 74;
    } else if (format == 1) {  // session information
        if (disc_.sessions.empty()) {
            check_condition(r, kIllegalRequest, 0x24);  // a blank disc has no table of contents
            return;
        }
        put16(d, 0, 10);
        d[2] = 1;
        d[3] = static_cast<uint8_t>(std::max<size_t>(1, disc_.sessions.size()));
        const uint32_t start = disc_.sessions.empty() ? 0 : disc_.sessions.back().start;
        d[6] = d[3];
        // This bit of the command asks for minutes, seconds and frames instead of a sector
        // address.
        if (r.cdb[1] & 2)
            msf(d, 8, start);
        else
            put32(d, 8, start);
    } else if (format == 0) {
        if (disc_.sessions.empty()) {
            check_condition(r, kIllegalRequest, 0x24);
            return;
        }
        const uint8_t count = static_cast<uint8_t>(disc_.sessions.size());
        // Each entry of sessions is listed as one track, numbered from 1, in 8 bytes after the
        // 4-byte header. One track gives a length of 10.
        put16(d, 0, 2 + 8u * count);
        d[2] = 1;
        d[3] = count;
        for (size_t i = 0; i < count; ++i) {
            d[4 + 8 * i + 1] = 0x14;
            d[4 + 8 * i + 2] = static_cast<uint8_t>(i + 1);
            if (r.cdb[1] & 2)
                msf(d, 4 + 8 * i + 4, disc_.sessions[i].start);
            else
                put32(d, 4 + 8 * i + 4, disc_.sessions[i].start);
        }
    } else {
        check_condition(r, kIllegalRequest, 0x24);
        return;
    }
    reply(r, d);
}

void SimulatedDrive::disc_information(ScsiRequest& r) {
    // Each poll uses up one refusal: after finishing_polls(3) and a session close, three of these
    // commands fail and the fourth answers.
    if (finishing_polls_ > 0) {
        --finishing_polls_;
        check_condition(r, kNotReady, 0x04, 0x08);
        return;
    }
    std::vector<uint8_t> d(34, 0);
    put16(d, 0, 32);
    const uint8_t status = disc_.finalised ? 2 : disc_.sessions.empty() ? 0 : 1;
    // A rewritable disc with one session, not finalised, gives 1 | 0x10 | 0x04 = 0x15.
    d[2] = static_cast<uint8_t>(status | (rewritable() ? 0x10 : 0) | (disc_.sessions.empty() ? 0 : 0x04));
    d[3] = 1;
    // An open disc counts the empty session still to be written, so a blank one reports 1.
    d[4] = static_cast<uint8_t>(disc_.sessions.size() + (disc_.finalised ? 0 : 1));
    reply(r, d);
}

void SimulatedDrive::track_information(ScsiRequest& r) {
    std::vector<uint8_t> d(38, 0);
    put16(d, 0, 36);
    const uint8_t track = r.cdb[5];
    const size_t tracks = disc_.sessions.size();
    // 0xFF and the number after the last track both mean the space still to be written, which a
    // finalised disc no longer has.
    if (track == 0xFF || track == tracks + 1) {
        if (disc_.finalised) {
            check_condition(r, kIllegalRequest, 0x24);
            return;
        }
        put32(d, 8, disc_.next_writable);
        put32(d, 16, disc_.capacity - disc_.next_writable);  // free blocks
        put32(d, 24, disc_.capacity - disc_.next_writable);  // track size
        d[7] = 1;                                            // next writable address valid
        put32(d, 12, disc_.next_writable);
    } else if (track >= 1 && track <= tracks) {
        put32(d, 8, disc_.sessions[track - 1].start);
        put32(d, 24, disc_.sessions[track - 1].sectors);
    } else {
        check_condition(r, kIllegalRequest, 0x24);
        return;
    }
    reply(r, d);
}

void SimulatedDrive::write(ScsiRequest& r) {
    const uint32_t address = be32(r.cdb + 2);
    const uint16_t blocks = be16(r.cdb + 7);
    // The awkward answers come before the address checks and use up one count per write. With
    // busy_writes(2) and failing_writes(1), two writes are busy, the third gets a medium error and
    // the fourth is carried out.
    if (busy_writes_ > 0) {
        --busy_writes_;
        r.status = cdw::kStatusBusy;
        return;
    }
    if (not_ready_writes_ > 0) {
        --not_ready_writes_;
        check_condition(r, kNotReady, 0x04, 0x08);  // long write in progress
        return;
    }
    if (failing_writes_ > 0) {
        --failing_writes_;
        check_condition(r, kMediumError, 0x0C);
        return;
    }
    // Writing is strictly sequential: a block must start at next_writable, and the buffer must
    // hold exactly the sectors named, 32768 bytes for 16.
    if (!disc_.present || disc_.finalised || address != disc_.next_writable || address + blocks > disc_.capacity ||
        r.data_length != blocks * kSector) {
        check_condition(r, kIllegalRequest, 0x21);
        return;
    }
    // The first accepted write after a track or session close starts a new entry; later ones
    // lengthen it.
    if (!disc_.track_open) {
        disc_.track_open = true;
        disc_.sessions.push_back(SimulatedSession{address, 0});
    }
    for (uint32_t i = 0; i < blocks; ++i)
        disc_.sectors[address + i].assign(r.data + size_t{i} * kSector, r.data + size_t{i + 1} * kSector);
    disc_.next_writable += blocks;
    disc_.sessions.back().sectors += blocks;
}

// Sectors never written read as zeros, without an error. r.data must have room for 2048 bytes per
// block.
void SimulatedDrive::read(ScsiRequest& r) {
    const uint32_t address = be32(r.cdb + 2);
    const uint16_t blocks = be16(r.cdb + 7);
    for (uint32_t i = 0; i < blocks; ++i) {
        auto it = disc_.sectors.find(address + i);
        uint8_t* to = r.data + size_t{i} * kSector;
        if (it == disc_.sectors.end())
            std::memset(to, 0, kSector);
        else
            std::memcpy(to, it->second.data(), kSector);
    }
}

void SimulatedDrive::close(ScsiRequest& r) {
    const uint8_t function = r.cdb[2] & 7;
    if (function == 1) {  // track
        disc_.track_open = false;
        return;
    }
    if (function == 2) {  // session: a further one only when the write page asked for it
        disc_.track_open = false;
        // The armed count takes effect at this close and is cleared, so a later close finishes at
        // once unless it is armed again.
        finishing_polls_ = finishing_after_close_;
        finishing_after_close_ = 0;
        // Both top bits of byte 3 must be set to keep the disc open; one alone finalises it.
        const bool next_session = write_page_.size() > 3 && (write_page_[3] & 0xC0) == 0xC0;
        if (!next_session)
            disc_.finalised = true;
        else
            disc_.next_writable += 11400 + 6900;  // lead-out and lead-in of the next session
        return;
    }
    check_condition(r, kIllegalRequest, 0x24);
}

SimulatedDisc SimulatedDrive::disc() {
    std::lock_guard guard(mutex_);
    return disc_;
}

// Swaps the disc only: the write page, command log and pending answers stay, and no medium change
// is reported unless change_medium() is called too. Every loaded sector must hold 2048 bytes,
// since read copies that many.
void SimulatedDrive::load(SimulatedDisc disc) {
    std::lock_guard guard(mutex_);
    disc_ = std::move(disc);
}

// Looks at the disc directly, so nothing is added to the command log and no pending answer is used
// up.
std::vector<uint8_t> SimulatedDrive::read_sectors(uint32_t first, uint32_t count) {
    std::lock_guard guard(mutex_);
    std::vector<uint8_t> out(size_t{count} * kSector, 0);
    for (uint32_t i = 0; i < count; ++i)
        if (auto it = disc_.sectors.find(first + i); it != disc_.sectors.end())
            std::copy(it->second.begin(), it->second.end(), out.begin() + static_cast<long>(size_t{i} * kSector));
    return out;
}

std::vector<std::vector<uint8_t>> SimulatedDrive::commands() {
    std::lock_guard guard(mutex_);
    return commands_;
}

void SimulatedDrive::clear_commands() {
    std::lock_guard guard(mutex_);
    commands_.clear();
}

uint8_t SimulatedDrive::write_parameters_byte(size_t i) {
    std::lock_guard guard(mutex_);
    return i < write_page_.size() ? write_page_[i] : 0;
}

void SimulatedBus::attach(const std::string& device, std::shared_ptr<SimulatedDrive> drive, bool has_address) {
    std::lock_guard guard(mutex_);
    // The target number is the count attached before this one: 0 for the first drive, 1 for the
    // second.
    attached_.push_back(Attached{device, std::move(drive), has_address, static_cast<uint8_t>(attached_.size())});
}

std::vector<std::string> SimulatedBus::devices() {
    std::lock_guard guard(mutex_);
    std::vector<std::string> names;
    for (const Attached& a : attached_) names.push_back(a.device);
    return names;
}

std::unique_ptr<cdw::ScsiDevice> SimulatedBus::open(const std::string& device) {
    std::lock_guard guard(mutex_);
    // With a name attached twice, the earlier drive is opened; an unknown name gives a null
    // pointer.
    for (const Attached& a : attached_)
        if (a.device == device) return std::make_unique<SimulatedDevice>(a.drive, a.has_address, a.target);
    return nullptr;
}

}  // namespace hwsim
