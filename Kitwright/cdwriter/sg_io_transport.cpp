/*
 * Finds optical drives through sysfs, opens their device nodes and sends commands with the
 * blocking SG_IO ioctl. The bus hands out a device that owns its file descriptor until destroyed.
 * Each execution reports two things apart: whether the call itself worked, and the SCSI status and
 * sense left in the request. Check the call first, since a failed one can leave a status that
 * looks good.
 */
#include "Kitwright/cdwriter/sg_io_transport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cdw {
namespace {

constexpr uint8_t kSenseKeyUnitAttention = 6;
constexpr uint8_t kAscMediumChanged = 0x28;

class SgIoDevice : public ScsiDevice {
public:
    explicit SgIoDevice(int fd) : fd_(fd) {}
    ~SgIoDevice() override { ::close(fd_); }

    CallResult execute(ScsiRequest& request) override {
        sg_io_hdr_t header{};
        header.interface_id = 'S';
        header.cmdp = request.cdb;
        header.cmd_len = request.cdb_length;
        header.sbp = request.sense;
        header.mx_sb_len = kSenseLength;
        header.dxferp = request.data;
        header.dxfer_len = request.data_length;
        header.dxfer_direction = request.direction == DataDirection::in    ? SG_DXFER_FROM_DEV
                                 : request.direction == DataDirection::out ? SG_DXFER_TO_DEV
                                                                           : SG_DXFER_NONE;
        header.timeout = request.timeout_ms;
        CallResult result;
        // A transport failure (time-out, lost device) leaves the SCSI status 0:
        // it is a failed call, not a completed command.
        constexpr unsigned kDriverSense = 0x08;
        // The sense bit in the driver status only says that sense data came back, so it is masked
        // out: 0x08 becomes 0 and passes, while 0x06 stays non-zero and fails.
        result.call_succeeded =
            ::ioctl(fd_, SG_IO, &header) == 0 && header.host_status == 0 && (header.driver_status & ~kDriverSense) == 0;
        request.status = header.status;
        // In fixed-format sense the key is the low half of byte 2 and the additional code is byte
        // 12, so the test below needs at least 13 returned bytes.
        request.sense_length = header.sb_len_wr;
        // A unit attention for a new medium is what Windows reports as its
        // media-changed error: the caller reopens and sends once more.
        if (request.sense_length >= 13 && (request.sense[2] & 0x0F) == kSenseKeyUnitAttention &&
            request.sense[12] == kAscMediumChanged)
            result.last_error = kErrorMediaChanged;
        return result;
    }

    std::optional<ScsiAddress> address() override {
        sg_scsi_id id{};
        if (::ioctl(fd_, SG_GET_SCSI_ID, &id) != 0) return std::nullopt;
        return ScsiAddress{static_cast<uint8_t>(id.host_no), static_cast<uint8_t>(id.scsi_id),
                           static_cast<uint8_t>(id.lun)};
    }

private:
    int fd_;
};

}  // namespace

std::vector<std::string> SgIoBus::devices() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed, a directory that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/block", error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("sr", 0) == 0) names.push_back("/dev/" + name);
    }
    // sr0, sr1, ... sr10: by number, as the kernel assigned them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Shorter names sort first, so sr2 comes before sr10; plain text order would reverse them.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

std::unique_ptr<ScsiDevice> SgIoBus::open(const std::string& device) {
    // O_NONBLOCK lets the open succeed with no disc in the drive, and O_CLOEXEC keeps the
    // descriptor from programs started later.
    int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<SgIoDevice>(fd);
}

}  // namespace cdw
