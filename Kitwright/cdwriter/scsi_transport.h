#pragma once
// The road a multimedia command takes to a drive: a device list, an open
// device and one command sent and waited for. Linux drives are reached
// through SG_IO (sg_io_transport.h); the tests put a simulated drive behind
// the same interface (hwsim/cdwriter).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cdw {

enum class DataDirection : uint8_t { none, in, out };

constexpr uint32_t kSenseLength = 32;
constexpr uint32_t kPassThroughTimeoutMs = 120000;
// The platform's "media changed" error: the drive reported a new medium
// (a unit attention) and the command must be sent again on a fresh handle.
constexpr int kErrorMediaChanged = 1110;
constexpr uint8_t kStatusGood = 0;
constexpr uint8_t kStatusBusy = 8;
constexpr uint8_t kStatusCheckCondition = 2;

// One command as the engine builds it (the execute-command record).
struct ScsiRequest {
    uint8_t cdb[16] = {};
    uint8_t cdb_length = 0;
    DataDirection direction = DataDirection::none;
    uint8_t* data = nullptr;
    uint32_t data_length = 0;
    uint8_t sense[kSenseLength] = {};
    uint8_t sense_length = 0;  // returned sense bytes
    uint8_t status = 0;        // SCSI target status
    uint32_t timeout_ms = kPassThroughTimeoutMs;
};

// What the call into the platform gave, apart from the command's own status.
struct CallResult {
    bool call_succeeded = false;
    int last_error = 0;  // kErrorMediaChanged, or 0
};

struct ScsiAddress {
    uint8_t host_adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
};

class ScsiDevice {
public:
    virtual ~ScsiDevice() = default;
    virtual CallResult execute(ScsiRequest& request) = 0;
    // The SCSI address of the device, when the platform knows one.
    virtual std::optional<ScsiAddress> address() = 0;
};

// Finds and opens CD and DVD devices.
class ScsiBus {
public:
    virtual ~ScsiBus() = default;
    // Device names in discovery order ("/dev/sr0", ...).
    virtual std::vector<std::string> devices() = 0;
    // Opened for reading and writing, else for writing only; null when neither.
    virtual std::unique_ptr<ScsiDevice> open(const std::string& device) = 0;
};

}  // namespace cdw
