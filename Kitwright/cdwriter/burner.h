#pragma once
// The CD writer's object: lists the drives, keeps the image tree, and
// writes the image to a disc or a file through a reader and a writer thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Kitwright/cdwriter/block_queue.h"
#include "Kitwright/cdwriter/drive_context.h"
#include "Kitwright/cdwriter/image_tree.h"

namespace cdw {

// Called once when a write ends: 0 success, 1 failure, with the user value.
// It runs on the writer thread after both threads' last use of the burner,
// so it must only store what it is given.
using BurnCallback = std::function<void(int status, void* user)>;

enum BurnPhase : int {
    kPhaseIdle = 0,
    kPhaseWriting = 1,
    kPhaseFinishing = 4,
    kPhaseLayingOut = 5,
    kPhaseCancelled = 6,
    kPhaseReadingSession = 7,
    kPhaseWriteFailed = 8,
};

enum BurnError : int {
    kErrorNone = 0,
    kErrorNothingLaidOut = 1,
    kErrorSourceUnreadable = 2,
    kErrorImageFileNotCreated = 3,
    kErrorCancelled = 4,
};

constexpr size_t kDefaultBufferSize = 8 * 1024 * 1024;
constexpr size_t kMinimumBufferSize = 2 * 1024 * 1024;

std::shared_ptr<ScsiBus> system_scsi_bus();

// A file whose contents follow the metadata, in layout order.
struct StreamedFile {
    std::string path;
    uint64_t size = 0;
};
// The boot image and the files of a laid-out tree, in the order of their sectors.
std::vector<StreamedFile> streamed_files(const ImageTree& tree);

class CMCDBurner {
public:
    explicit CMCDBurner(std::shared_ptr<ScsiBus> bus = system_scsi_bus());
    virtual ~CMCDBurner();
    CMCDBurner(const CMCDBurner&) = delete;
    CMCDBurner& operator=(const CMCDBurner&) = delete;

    // Drives.
    size_t GetDriveCount() const { return drive_.drives.size(); }
    bool SelectDrive(size_t index);
    bool CanWrite();
    char GetDriveLetter() const;
    char GetDriveLetterAt(size_t index) const { return cdw_drive_letter(drive_, index); }
    std::string GetDriveDescription(size_t index) const;
    bool IsDiscReady();
    const Capabilities& GetCapabilities() const { return drive_.capabilities; }

    // The image.
    void SetVolumeName(const char* name);
    int AddFolder(const std::string& image_path, const std::string& source_folder, const std::string& pattern,
                  bool recurse, bool mirror_path);
    ImageEntry* AddFile(const std::string& image_path, const std::string& file);
    ImageDir* AddDir(const std::string& image_path, const std::string& name);
    uint32_t BuildImage();
    void ResetTree();
    void SetJoliet(bool on) {
        // The flag decides which descriptors and areas the layout holds.
        if (on != tree_.joliet) tree_.layout_current = false;
        tree_.joliet = on;
    }
    bool GetJoliet() const { return tree_.joliet; }
    bool SetBootImage(const char* path) { return cdw_set_boot_image(tree_, path); }
    std::string GetBootImagePath() const { return tree_.boot_image_path; }
    void SetBufferSize(size_t bytes) { buffer_size_ = bytes < kMinimumBufferSize ? kMinimumBufferSize : bytes; }
    size_t GetBufferSize() const { return buffer_size_; }
    const ImageTree& tree() const { return tree_; }

    // Writing.
    bool Burn(BurnCallback callback, void* user = nullptr);
    bool WriteImageFile(const std::string& path, BurnCallback callback, void* user = nullptr);
    bool BurnImageFile(const std::string& path, BurnCallback callback, void* user = nullptr);
    void Cancel();
    int GetStatus() const;
    int GetLastError();
    void ClearLastError();
    bool BlankDisc(bool fast, BurnCallback callback, void* user = nullptr);
    int ImportSession(int session, const std::string& image_path);

    // Write options.
    void SetTestWrite(bool on) { drive_.options.test_write = on; }
    bool GetTestWrite() const { return drive_.options.test_write; }
    void SetUnderrunProtection(bool on) { drive_.options.underrun_protection = on; }
    bool GetUnderrunProtection() const { return drive_.options.underrun_protection; }
    void SetCloseDisc(bool on) { drive_.options.close_disc = on; }
    bool GetCloseDisc() const { return drive_.options.close_disc; }
    void SetWriteSpeed(int multiple);

    // Tray.
    bool LoadTray() { return cdw_start_stop_unit_load(); }
    bool Eject();
    bool LockTray();
    bool UnlockTray();

    // The disc.
    int GetDiscType() { return cdw_disc_type(drive_); }
    bool IsDiscErasable();
    bool IsDiscWritable();
    uint32_t GetDiscCapacity();
    uint32_t GetFreeSectors();
    int GetSessionCount();
    uint32_t GetDriveBufferSize() const { return drive_.drive_buffer_length; }
    uint32_t GetDriveBufferUsed() const { return drive_.drive_buffer_length - drive_.drive_buffer_free; }
    int GetMaxReadSpeed() const { return drive_.capabilities.max_read_speed; }
    int GetMaxWriteSpeed() const { return drive_.capabilities.max_write_speed; }
    int GetCurrentReadSpeed() const { return drive_.capabilities.current_read_speed; }
    int GetCurrentWriteSpeed() const { return drive_.capabilities.current_write_speed; }
    static const char* GetVersion() { return "1.00.0"; }

private:
    enum class Mode { disc, to_file, from_file };
    bool start(Mode mode, const std::string& path, BurnCallback callback, void* user);
    void join_workers();
    void reader_main();
    void read_image_file();
    void read_tree();
    void writer_main();
    bool write_to_disc(uint32_t& address);
    bool write_to_file();
    void finish_disc();
    bool write_block(uint32_t address, const std::vector<uint8_t>& block);
    bool cdw_start_stop_unit_load();
    void fail_source();

    DriveContext drive_;
    ImageTree tree_;
    uint8_t selected_ = 255;
    size_t buffer_size_ = kDefaultBufferSize;

    BlockQueue queue_;
    std::atomic<int> phase_{kPhaseIdle};
    std::atomic<int> error_{kErrorNone};
    std::atomic<bool> write_failed_{false};
    std::atomic<bool> cancelled_{false};
    Mode mode_ = Mode::disc;
    std::string file_path_;
    WriteOptions burn_options_;
    // What the reader streams, taken when a write starts: the tree may
    // change meanwhile for the next image.
    std::vector<uint8_t> header_;
    std::vector<StreamedFile> sources_;
    uint32_t image_sectors_ = 0;
    BurnCallback callback_;
    void* user_ = nullptr;
    std::thread reader_, writer_, blanker_;
    std::mutex workers_lock_;  // starting and joining the threads
};

}  // namespace cdw
