// What the loaded disc offers, and erasing a rewritable one.

#include <cstring>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/mmc_commands.h"
#include "platform/time/clock.h"

namespace cdw {
namespace {

constexpr uint32_t kBlankPollMs = 5000;
constexpr int kMaxBlankPolls = 360;  // half an hour: a full blank of a slow disc

uint32_t format_capacity(DriveContext& drive) {
    uint8_t reply[248] = {};
    // Byte 3 is the length of the capacity list. Below 8 there is not one full descriptor;
    // otherwise the first one starts at byte 4 with its block count.
    if (!cdw_read_format_capacities(drive, reply) || reply[3] < 8) return 0;
    return be32(reply + 4);
}

}  // namespace

bool CMCDBurner::IsDiscErasable() {
    if (cdw_disc_type(drive_) == kDiscDvdRam) return true;
    uint8_t disc[66] = {};
    // Bit 4 of byte 2 is the Erasable bit of READ DISC INFORMATION. A failed command counts as not
    // erasable.
    return cdw_read_disc_information(drive_, disc, 66) && (disc[2] & 0x10);
}

bool CMCDBurner::IsDiscWritable() {
    const int type = cdw_disc_type(drive_);
    if (type == kDiscDvdRam || type == kDiscDvdPlusRw) return true;
    cdw_set_write_parameters(drive_, drive_.options.test_write, drive_.options.underrun_protection, false, type);
    uint8_t track[38] = {};
    // Track 255 asks for the track still open for writing; drives that do not answer that are
    // asked for track 1. Bytes 16 to 19 are the free blocks.
    if (!cdw_read_track_information(drive_, 255, track) && !cdw_read_track_information(drive_, 1, track)) return false;
    return be32(track + 16) > 0;
}

uint32_t CMCDBurner::GetDiscCapacity() {
    const int type = cdw_disc_type(drive_);
    cdw_set_write_parameters(drive_, drive_.options.test_write, drive_.options.underrun_protection, false, type);
    uint8_t atip[120] = {};
    // The ATIP gives the end of the disc as a time, at 75 sectors a second and 4500 a minute. So
    // 79:59:74 is 355500 + 4425 + 74 = 359999 sectors.
    if (cdw_read_toc(drive_, true, 4, 0, atip, 120))
        return atip[11] * 270000u + atip[12] * 4500u + atip[13] * 75u + atip[14];
    uint8_t track[38] = {};
    // The larger of the track's free blocks and its size, so a track already written still yields
    // its length.
    if (cdw_read_track_information(drive_, 1, track)) return std::max(be32(track + 16), be32(track + 24));
    return format_capacity(drive_);
}

int CMCDBurner::GetSessionCount() {
    uint8_t toc[12] = {};
    if (!cdw_read_toc(drive_, false, 1, 0, toc, 12)) return 0;
    return toc[3];
}

uint32_t CMCDBurner::GetFreeSectors() {
    const int type = cdw_disc_type(drive_);
    uint8_t track[38] = {};
    // Counts one track per session: after two sessions track 3 is asked for. An unreadable TOC
    // gives a count of 0 and so track 1.
    if (cdw_read_track_information(drive_, static_cast<uint8_t>(GetSessionCount() + 1), track))
        return std::max(be32(track + 16), be32(track + 24));
    if (type == kDiscDvdRam || type == kDiscDvdPlusRw) return format_capacity(drive_);
    return 0;
}

// Returns as soon as the thread is started; the result comes only through the callback, on that
// thread. `user` must therefore stay valid until then.
bool CMCDBurner::BlankDisc(bool fast, BurnCallback callback, void* user) {
    join_workers();
    std::lock_guard guard(workers_lock_);
    blanker_ = std::thread([this, fast, callback = std::move(callback), user] {
        drive_.operation = 2;
        const int type = cdw_disc_type(drive_);
        cdw_set_cd_speed(drive_, 0, drive_.options.write_speed);
        cdw_set_write_parameters(drive_, false, drive_.options.underrun_protection, false, type);
        // FORMAT UNIT parameter lists of MMC: a header with the immediate bit,
        // one descriptor for the whole disc (format 26h DVD+RW, 00h DVD-RAM).
        uint8_t parameters[12] = {0, 0x02, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        bool started;
        if (type == kDiscDvdPlusRw) {
            // The format type sits in the upper six bits of this byte: 0x26 shifted by two is
            // 0x98. DVD-RAM's type 0 needs no change.
            parameters[8] = 0x26 << 2;
            started = cdw_format_unit(drive_, parameters);
        } else if (type == kDiscDvdRam) {
            started = cdw_format_unit(drive_, parameters);
        } else {
            started = cdw_blank(drive_, fast);
        }
        if (started) {
            // The drive goes on working after accepting the command, so its end is polled for.
            // Each TEST UNIT READY renews the sense code, and the loop ends once its low byte is
            // no longer 04h, not ready.
            for (int poll = 0; poll < kMaxBlankPolls; ++poll) {
                platform::sleep_ms(kBlankPollMs);
                cdw_test_unit_ready(drive_);
                if ((drive_.last_sense_code & 0xFF) != 0x04) break;
            }
        }
        // Cleared before the callback, so that GetStatus() called from there no longer reports the
        // blanking. The status passed on says whether the drive accepted the command.
        drive_.operation = 0;
        if (callback) callback(started ? 0 : 1, user);
    });
    return true;
}

}  // namespace cdw
