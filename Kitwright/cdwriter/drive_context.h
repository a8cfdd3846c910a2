#pragma once
// The drive half of the CD writer: the drives found, the selected one, what
// it can do, the loaded disc and the last command's outcome.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kitwright/cdwriter/scsi_transport.h"

namespace cdw {

constexpr size_t kMaxDrives = 26;

struct DriveRecord {
    char letter = 0;
    uint8_t host_adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    std::string description;  // "%d:%d:%d,%c: %s %s %s "
    std::string device;       // the device node that stands for the letter
};

// Disc type codes from the drive's current profile (0 unknown).
enum DiscType : int {
    kDiscUnknown = 0,
    kDiscCdRom = 1,
    kDiscCdR = 2,
    kDiscCdRw = 3,
    kDiscDvdRom = 4,
    kDiscDvdR = 5,
    kDiscDvdRam = 6,
    kDiscDvdRwRestricted = 8,
    kDiscDvdRwSequential = 9,
    kDiscDvdPlusRw = 10,
    kDiscDvdPlusR = 11,
    kDiscDdCdRom = 12,
    kDiscDdCdR = 13,
    kDiscDdCdRw = 14,
};

struct Capabilities {
    uint8_t page[64] = {};
    int max_read_speed = 0;  // multiples of 1x
    int max_write_speed = 0;
    int current_read_speed = 0;
    int current_write_speed = 0;
    bool underrun_protection = false;
    bool read_cdr = false, read_cdrw = false, read_dvdrom = false, read_dvdr = false, read_dvdram = false;
    bool write_cdr = false, write_cdrw = false, write_dvdr = false, write_dvdram = false;
    bool read_dvdplusrw = false, write_dvdplusrw = false, write_dvdrw = false;
};

struct WriteOptions {
    bool test_write = false;
    bool underrun_protection = true;
    bool close_disc = false;
    int write_speed = 0;  // multiples of 1x, 0 = fastest
    int read_speed = 0;
};

struct DriveContext {
    explicit DriveContext(std::shared_ptr<ScsiBus> bus) : bus(std::move(bus)) {}

    std::shared_ptr<ScsiBus> bus;
    std::vector<DriveRecord> drives;

    // The selected drive.
    ScsiAddress address;
    char letter = 0;
    std::string device;
    std::string vendor, product;
    Capabilities capabilities;

    // Set at creation; the writer clears it while the track is written so
    // that the device stays open between blocks.
    std::atomic<bool> close_after_each_command{true};
    std::atomic<int> disc_type{kDiscUnknown};
    std::atomic<bool> busy{false};
    std::atomic<uint16_t> last_sense_code{0};
    std::atomic<int> operation{0};  // 2 while blanking
    // The drive's buffer from the last READ BUFFER CAPACITY of a write.
    std::atomic<uint32_t> drive_buffer_length{0};
    std::atomic<uint32_t> drive_buffer_free{0};
    WriteOptions options;

    // Guards the device handle, the last sense bytes and the stored replies:
    // the writer thread and the caller's thread both send commands.
    std::mutex lock;
    std::unique_ptr<ScsiDevice> handle;
    uint8_t last_sense[kSenseLength] = {};
    uint8_t track_information[38] = {};
    uint8_t disc_information[66] = {};
};

// Discovery and selection.
bool cdw_discover_drives(DriveContext& context);
bool cdw_select_drive(DriveContext& context, size_t index);
bool cdw_can_write(DriveContext& context);
char cdw_drive_letter(const DriveContext& context, size_t index);
bool cdw_read_capabilities(DriveContext& context);
int cdw_disc_type(DriveContext& context);

// Sends one command to the selected drive and waits for it; true when it
// completed without error.
bool cdw_exec(DriveContext& context, ScsiRequest& request);

// The drive's write parameters page (mode page 05h) for a write.
bool cdw_set_write_parameters(DriveContext& context, bool test_write, bool underrun_protection, bool multi_session,
                              int disc_type);

// KB/s as the drive reports them, as multiples of 1x (rounded up).
int cdw_speed_multiple(unsigned kilobytes_per_second);

}  // namespace cdw
