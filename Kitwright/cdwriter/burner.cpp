/*
 * Drives a write from the caller's side and passes the tree, drive and tray calls on to the cdw_
 * functions. Burn(), WriteImageFile() and BurnImageFile() first join the threads of earlier work,
 * then hand over to start(), which fixes what will be written, runs the reader until the queue is
 * filled and only then starts the writer. From there the two threads meet in queue_, while phase_,
 * error_ and cancelled_ carry state between them and the caller. The end is reported through the
 * callback on the writer thread.
 */
#include "Kitwright/cdwriter/burner.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "Kitwright/cdwriter/mmc_commands.h"
#include "Kitwright/cdwriter/sg_io_transport.h"

namespace cdw {

std::shared_ptr<ScsiBus> system_scsi_bus() { return std::make_shared<SgIoBus>(); }

CMCDBurner::CMCDBurner(std::shared_ptr<ScsiBus> bus) : drive_(std::move(bus)) {
    drive_.options = WriteOptions{};
    drive_.close_after_each_command = true;
    cdw_discover_drives(drive_);
    cdw_reset_tree(tree_);
    tree_.joliet = true;
}

CMCDBurner::~CMCDBurner() {
    // As a cancel: the threads stop at once, without waiting for the drive.
    cancelled_ = true;
    // The abort wakes a thread waiting on the queue, and the join has to come before the tree and
    // the members go, since the threads work on this object.
    queue_.abort();
    join_workers();
    cdw_reset_tree(tree_);
}

// The writer stands first in the list because writer_main() joins reader_ before it ends;
// afterwards reader_ is no longer joinable and is skipped. The reader is joined here only when
// start() gave up before there was a writer.
void CMCDBurner::join_workers() {
    std::lock_guard guard(workers_lock_);
    // The writer joins the reader itself; a call from the writer's own
    // callback cannot join its own thread.
    for (std::thread* t : {&writer_, &reader_, &blanker_}) {
        if (!t->joinable()) continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();  // its last step is the callback that called us
        else
            t->join();
    }
}

bool CMCDBurner::SelectDrive(size_t index) {
    if (!cdw_select_drive(drive_, index)) return false;
    // Stored only after success, so a refused index keeps the former choice. 255 stands for no
    // drive selected.
    selected_ = static_cast<uint8_t>(index);
    return true;
}

bool CMCDBurner::CanWrite() { return selected_ != 255 && cdw_can_write(drive_); }
char CMCDBurner::GetDriveLetter() const { return cdw_drive_letter(drive_, selected_); }

std::string CMCDBurner::GetDriveDescription(size_t index) const {
    return index < drive_.drives.size() ? drive_.drives[index].description : std::string();
}

bool CMCDBurner::IsDiscReady() { return cdw_test_unit_ready(drive_); }

void CMCDBurner::SetVolumeName(const char* name) {
    // A null name clears the volume name. The limit counts bytes, not characters: a name of 40
    // bytes keeps its first 31.
    tree_.volume_name = name ? std::string(name).substr(0, 31) : std::string();
}

int CMCDBurner::AddFolder(const std::string& image_path, const std::string& source_folder, const std::string& pattern,
                          bool recurse, bool mirror_path) {
    return cdw_add_folder(tree_, image_path, source_folder, pattern, recurse, mirror_path);
}

ImageEntry* CMCDBurner::AddFile(const std::string& image_path, const std::string& file) {
    return cdw_add_file(tree_, image_path, file);
}

ImageDir* CMCDBurner::AddDir(const std::string& image_path, const std::string& name) {
    ImageDir* parent = cdw_find_dir(tree_, image_path);
    // The parent must already be in the tree; missing levels of the path are not created here.
    if (!parent) return nullptr;
    FindData find;
    find.name = name;
    find.is_folder = true;
    find.write_time = std::time(nullptr);
    return cdw_add_dir(tree_, *parent, find);
}

uint32_t CMCDBurner::BuildImage() {
    phase_ = kPhaseLayingOut;
    const uint32_t sectors = cdw_build_layout(tree_);
    phase_ = kPhaseIdle;
    return sectors;
}

void CMCDBurner::ResetTree() { cdw_reset_tree(tree_); }

bool CMCDBurner::Burn(BurnCallback callback, void* user) {
    // Without a drive every command would fail and each block be repeated
    // for its whole allowance before the burn gave up.
    if (selected_ == 255) return false;
    // Waits for an earlier write to end, since the drive commands and the members set below are
    // shared with its threads.
    join_workers();
    const int disc_type = cdw_disc_type(drive_);
    drive_.disc_type = disc_type;
    cdw_set_write_parameters(drive_, drive_.options.test_write, drive_.options.underrun_protection, false, disc_type);
    uint8_t reply[66] = {};
    cdw_read_disc_information(drive_, reply, 66);
    uint8_t track[38] = {};
    // Bytes 8 to 11 hold the track's start address. It has to be in the tree before start(), which
    // writes the metadata from the tree.
    if (cdw_read_track_information(drive_, 255, track)) tree_.session_start = be32(track + 8);
    return start(Mode::disc, "", std::move(callback), user);
}

bool CMCDBurner::WriteImageFile(const std::string& path, BurnCallback callback, void* user) {
    join_workers();
    // An image file begins at sector 0, whatever start address an earlier Burn() left in the tree.
    tree_.session_start = 0;
    return start(Mode::to_file, path, std::move(callback), user);
}

bool CMCDBurner::BurnImageFile(const std::string& path, BurnCallback callback, void* user) {
    if (selected_ == 255) return false;
    join_workers();
    drive_.disc_type = cdw_disc_type(drive_);
    return start(Mode::from_file, path, std::move(callback), user);
}

// Expects the earlier threads to be joined already. On false no thread is left running and the
// callback is not called; on true the writer calls it when the write ends.
bool CMCDBurner::start(Mode mode, const std::string& path, BurnCallback callback, void* user) {
    mode_ = mode;
    file_path_ = path;
    error_ = kErrorNone;
    cancelled_ = false;
    write_failed_ = false;
    if (mode == Mode::from_file) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            error_ = kErrorSourceUnreadable;
            return false;
        }
        // Only whole sectors count: at 2048 bytes each, a file of 1,000,000 bytes gives 488
        // sectors, and its last 576 bytes are not written.
        image_sectors_ = static_cast<uint32_t>(info.st_size / kSectorSize);
        header_.clear();
    } else {
        header_ = cdw_write_header(tree_);
        if (header_.empty()) {
            error_ = kErrorNothingLaidOut;
            return false;
        }
        image_sectors_ = tree_.layout.image_sectors;
        sources_ = streamed_files(tree_);
    }
    if (mode == Mode::to_file) {
        // The image goes to a file beside the target and takes its name only
        // when complete, so a failed write never leaves a broken image.
        std::FILE* probe = std::fopen((path + ".part").c_str(), "wb");
        if (!probe) {
            error_ = kErrorImageFileNotCreated;
            return false;
        }
        std::fclose(probe);
    }
    callback_ = std::move(callback);
    user_ = user;
    // The writer works with the options of the moment it was started; a
    // change made meanwhile applies to the next write.
    burn_options_ = drive_.options;
    // The buffer size in blocks: the default 8 MiB gives 128, the minimum of 2 MiB gives 32. The
    // reset must come before the reader starts to push.
    queue_.reset(buffer_size_ / kBlockSize, image_sectors_);
    {
        // The guard's scope ends before the wait below, because join_workers() takes the same
        // mutex, which is not recursive.
        std::lock_guard guard(workers_lock_);
        reader_ = std::thread([this] { reader_main(); });
    }
    // The writer starts only once the queue is full or holds the whole image, so the drive begins
    // with data in reserve. On failure an error set by the reader is kept; without one the cause
    // is a cancel.
    if (!queue_.wait_ready()) {
        if (error_ == kErrorNone) error_ = kErrorCancelled;
        join_workers();
        // No writer ran to rename or remove the file left by the probe above.
        if (mode == Mode::to_file) std::remove((path + ".part").c_str());
        return false;
    }
    std::lock_guard guard(workers_lock_);
    writer_ = std::thread([this] { writer_main(); });
    return true;
}

// The flag, error and phase are set before the abort, so that a thread woken by it already sees
// the cancel. writer_main() leaves kPhaseCancelled standing, and GetStatus() goes on reporting it
// until the next layout or write.
void CMCDBurner::Cancel() {
    cancelled_ = true;
    error_ = kErrorCancelled;
    phase_ = kPhaseCancelled;
    queue_.abort();
    join_workers();
}

int CMCDBurner::GetStatus() const {
    // A running drive operation, such as the 2 set by BlankDisc(), takes precedence over the phase
    // of a write.
    const int operation = drive_.operation;
    return operation ? operation : phase_.load();
}

int CMCDBurner::GetLastError() {
    // Reading clears. If both are set, the first call returns the burner's error, the second the
    // drive's sense code and the third 0.
    const int error = error_.exchange(kErrorNone);
    if (error) return error;
    return drive_.last_sense_code.exchange(0);
}

void CMCDBurner::ClearLastError() {
    error_ = kErrorNone;
    drive_.last_sense_code = 0;
}

void CMCDBurner::SetWriteSpeed(int multiple) {
    drive_.options.write_speed = multiple;
    cdw_set_cd_speed(drive_, 0, multiple);
}

bool CMCDBurner::cdw_start_stop_unit_load() { return cdw_start_stop_unit(drive_, false, true); }

// The order matters: cached data goes to the disc first, then the tray is unlocked, since a drive
// told to prevent removal refuses to eject.
bool CMCDBurner::Eject() {
    cdw_synchronize_cache(drive_, false);
    cdw_prevent_allow_removal(drive_, false);
    return cdw_start_stop_unit(drive_, false, false);
}

bool CMCDBurner::LockTray() { return cdw_prevent_allow_removal(drive_, true); }
bool CMCDBurner::UnlockTray() { return cdw_prevent_allow_removal(drive_, false); }

}  // namespace cdw
