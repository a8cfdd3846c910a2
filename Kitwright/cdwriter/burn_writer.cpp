// The writer thread: takes the reader's blocks and sends them to the drive
// (or appends them to the image file), then closes track and session and
// reports the end once through the callback.

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/mmc_commands.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace cdw {
namespace {

constexpr uint32_t kRetryStepMs = 100;
constexpr int kMaxWriteRepeats = 10000;
constexpr uint32_t kFinishPollMs = 5000;
// Closing a session takes a drive minutes at most; after this many polls
// the writer stops waiting for it.
constexpr int kMaxFinishPolls = 120;
constexpr uint8_t kAscNotReady = 0x04;

bool is_dash_r(int disc_type) {
    return disc_type == kDiscDvdR || disc_type == 7 || disc_type == kDiscDvdRwRestricted ||
           disc_type == kDiscDvdRwSequential;
}

// SET STREAMING for the whole disc at the fastest speed (MMC performance
// descriptor: end LBA, read and write size in KB over one second).
void streaming_descriptor(uint8_t* d, uint32_t end_sector) {
    std::memset(d, 0, 28);
    put_be32(d + 8, end_sector);
    put_be32(d + 12, 0xFFFFFFFF);
    put_be32(d + 16, 1000);
    put_be32(d + 20, 0xFFFFFFFF);
    put_be32(d + 24, 1000);
}

}  // namespace

bool CMCDBurner::write_block(uint32_t address, const std::vector<uint8_t>& block) {
    const uint16_t blocks = static_cast<uint16_t>(block.size() / kSectorSize);
    for (int repeat = 0; repeat <= kMaxWriteRepeats; ++repeat) {
        if (cdw_write10(drive_, address, blocks, block.data())) return true;
        const uint8_t asc = static_cast<uint8_t>(drive_.last_sense_code & 0xFF);
        if (!drive_.busy && asc != 0 && asc != kAscNotReady) return false;
        if (queue_.aborted()) return false;
        // The drive's buffer is full: the same block again shortly.
        platform::sleep_ms(kRetryStepMs);
    }
    return false;
}

bool CMCDBurner::write_to_disc(uint32_t& address) {
    const int disc_type = drive_.disc_type;
    const WriteOptions& options = burn_options_;
    cdw_synchronize_cache(drive_, false);
    cdw_rezero_unit(drive_);
    cdw_set_write_parameters(drive_, options.test_write, options.underrun_protection, false, disc_type);
    uint8_t disc[66] = {};
    cdw_read_disc_information(drive_, disc, 66);
    uint8_t track[38] = {};
    address = 0;
    if (cdw_read_track_information(drive_, 255, track) || cdw_read_track_information(drive_, 1, track))
        address = be32(track + 8);
    cdw_set_write_parameters(drive_, options.test_write, options.underrun_protection, false, disc_type);
    cdw_set_cd_speed(drive_, options.read_speed, options.write_speed);
    if (is_dash_r(disc_type)) {
        uint8_t descriptor[28];
        streaming_descriptor(descriptor, 0x7FFFFFFF);
        cdw_set_streaming(drive_, descriptor);
        uint8_t time_stamp[20] = {};
        put_be16(time_stamp, 18);
        cdw_send_dvd_structure(drive_, time_stamp, sizeof time_stamp);
        cdw_reserve_track(drive_, image_sectors_);
    }
    drive_.close_after_each_command = false;
    std::vector<uint8_t> block;
    int written = 0;
    while (size_t length = queue_.take(block)) {
        if (!write_block(address, block)) {
            platform::log_message(platform::LOG_ERROR,
                                  "CD writer: WRITE(10) failed at sector " + std::to_string(address));
            queue_.abort();
            return false;
        }
        ++written;
        if (disc_type != kDiscDvdRam && (written == 3 || (written > 3 && (written - 3) % 6 == 0))) {
            uint8_t capacity[32] = {};
            if (cdw_read_buffer_capacity(drive_, capacity)) {
                drive_.drive_buffer_length = be32(capacity + 4);
                drive_.drive_buffer_free = be32(capacity + 8);
            }
        }
        address += static_cast<uint32_t>(length / kSectorSize);
    }
    // Stopped before the image was whole (aborted, or the reader gave up):
    // the disc holds part of it, which is no success.
    return !queue_.aborted() && queue_.sectors_to_write() == 0;
}

void CMCDBurner::finish_disc() {
    const int disc_type = drive_.disc_type;
    drive_.close_after_each_command = true;
    if (disc_type == kDiscDvdR || disc_type == 7) {
        cdw_synchronize_cache(drive_, true);
    } else {
        cdw_synchronize_cache(drive_, false);
        if (!cdw_close_track_session(drive_, false, false)) cdw_close_track_session(drive_, true, false);
        cdw_set_write_parameters(drive_, burn_options_.test_write, burn_options_.underrun_protection,
                                 !burn_options_.close_disc, disc_type);
        if (!cdw_close_track_session(drive_, true, true)) cdw_close_track_session(drive_, false, true);
    }
    // Cancelled: the drive finishes closing on its own; nobody waits for it.
    if (disc_type != kDiscDvdRam && !cancelled_) {
        for (int poll = 0; poll < kMaxFinishPolls; ++poll) {
            platform::sleep_ms(kFinishPollMs);
            uint8_t disc[66] = {};
            cdw_read_disc_information(drive_, disc, 66);
            if ((drive_.last_sense_code & 0xFF) != kAscNotReady) break;
        }
    }
    cdw_prevent_allow_removal(drive_, false);
    cdw_start_stop_unit(drive_, false, true);
    cdw_rezero_unit(drive_);
    cdw_test_unit_ready(drive_);
}

// The blocks into the image file's temporary; it takes the image's name
// only once complete and on disk.
bool CMCDBurner::write_to_file() {
    const std::string temporary = file_path_ + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file != nullptr;
    std::vector<uint8_t> block;
    while (written) {
        const size_t length = queue_.take(block);
        if (!length) break;
        written = std::fwrite(block.data(), 1, length, file) == length;
    }
    if (file) {
        written = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && written;
        written = std::fclose(file) == 0 && written;
    }
    if (!cancelled_) phase_ = kPhaseFinishing;
    const bool complete = !queue_.aborted() && error_ == kErrorNone && queue_.sectors_to_write() == 0;
    if (written && complete && std::rename(temporary.c_str(), file_path_.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    // A full disk or a folder gone meanwhile: the image file could not be made.
    if (error_ == kErrorNone) error_ = kErrorImageFileNotCreated;
    return false;
}

void CMCDBurner::writer_main() {
    if (!cancelled_) phase_ = kPhaseWriting;
    drive_.drive_buffer_length = 0;
    drive_.drive_buffer_free = 0;
    bool ok = true;
    if (mode_ == Mode::to_file) {
        ok = write_to_file();
    } else {
        uint32_t address = 0;
        ok = write_to_disc(address);
        if (!cancelled_) phase_ = ok ? kPhaseFinishing : kPhaseWriteFailed;
        if (!ok) platform::sleep_ms(1000);
        finish_disc();
    }
    if (!ok) write_failed_ = true;
    if (reader_.joinable()) reader_.join();
    const int status = (!ok || error_ != kErrorNone) ? 1 : 0;
    if (phase_ != kPhaseCancelled) phase_ = kPhaseIdle;
    // The last use of the burner: the caller may destroy it once told.
    BurnCallback callback = std::move(callback_);
    void* user = user_;
    if (callback) callback(status, user);
}

}  // namespace cdw
