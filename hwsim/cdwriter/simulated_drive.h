#pragma once
// A CD/DVD writer that answers the multimedia commands the CD writer sends,
// behind the same transport as a real drive. Its disc lives in memory: a
// profile, the written sectors, the tracks and sessions written so far.
// Tests make it answer as awkward drives do (busy, not ready, a changed
// medium) and read back every command block it was sent.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kitwright/cdwriter/scsi_transport.h"

namespace hwsim {

struct SimulatedSession {
    uint32_t start = 0;
    uint32_t sectors = 0;
};

struct SimulatedDisc {
    uint16_t profile = 0x0009;  // CD-R
    bool present = true;
    uint32_t capacity = 359848;  // sectors of an 80-minute CD-R
    std::vector<SimulatedSession> sessions;
    bool finalised = false;
    bool track_open = false;
    uint32_t next_writable = 0;
    uint32_t reserved = 0;
    std::map<uint32_t, std::vector<uint8_t>> sectors;  // address -> 2048 bytes
};

struct SimulatedDriveSettings {
    std::string vendor = "MIVOSIM";
    std::string product = "CD-RW SIMULATOR";
    std::string revision = "1.00";
    uint8_t peripheral_type = 5;
    bool block_descriptor = false;  // capabilities page behind an 8-byte block descriptor
    bool underrun_bit = true;       // capabilities page byte 4 bit 7
    bool knows_get_configuration = true;
    uint8_t atip_byte6 = 0xC0;       // recordable, rewritable
    uint16_t max_read_kbps = 7056;   // 40x
    uint16_t max_write_kbps = 8467;  // 48x
    uint8_t write_bits = 0x03;       // CD-R and CD-RW
};

class SimulatedDrive {
public:
    explicit SimulatedDrive(SimulatedDriveSettings settings = {});

    cdw::CallResult execute(cdw::ScsiRequest& request);

    // Awkward answers for the next commands of a kind.
    void busy_writes(int count) { busy_writes_ = count; }
    void not_ready_writes(int count) { not_ready_writes_ = count; }
    void failing_writes(int count) { failing_writes_ = count; }
    // After the next CLOSE SESSION the drive is still closing it for this
    // many READ DISC INFORMATION commands ("not ready, in progress").
    void finishing_polls(int count) { finishing_after_close_ = count; }
    void change_medium() { medium_changed_ = true; }

    SimulatedDisc disc();
    void load(SimulatedDisc disc);
    // The disc's sectors from `first`, `count` of them (zeros where unwritten).
    std::vector<uint8_t> read_sectors(uint32_t first, uint32_t count);
    std::vector<std::vector<uint8_t>> commands();
    void clear_commands();
    int opens() const { return opens_; }
    void opened() { ++opens_; }
    uint8_t write_parameters_byte(size_t i);

private:
    void check_condition(cdw::ScsiRequest& request, uint8_t key, uint8_t asc, uint8_t ascq = 0);
    void reply(cdw::ScsiRequest& request, const std::vector<uint8_t>& data);
    void mode_sense(cdw::ScsiRequest& request);
    void get_configuration(cdw::ScsiRequest& request);
    void read_toc(cdw::ScsiRequest& request);
    void disc_information(cdw::ScsiRequest& request);
    void track_information(cdw::ScsiRequest& request);
    void write(cdw::ScsiRequest& request);
    void read(cdw::ScsiRequest& request);
    void close(cdw::ScsiRequest& request);
    bool rewritable() const;

    SimulatedDriveSettings settings_;
    std::mutex mutex_;
    SimulatedDisc disc_;
    std::vector<uint8_t> write_page_;
    std::vector<std::vector<uint8_t>> commands_;
    int busy_writes_ = 0, not_ready_writes_ = 0, failing_writes_ = 0, finishing_polls_ = 0, finishing_after_close_ = 0;
    bool medium_changed_ = false;
    std::atomic<int> opens_{0};
};

// Device names that lead to simulated drives.
class SimulatedBus : public cdw::ScsiBus {
public:
    void attach(const std::string& device, std::shared_ptr<SimulatedDrive> drive, bool has_address = true);
    std::vector<std::string> devices() override;
    std::unique_ptr<cdw::ScsiDevice> open(const std::string& device) override;

private:
    struct Attached {
        std::string device;
        std::shared_ptr<SimulatedDrive> drive;
        bool has_address;
        uint8_t target;
    };
    std::mutex mutex_;
    std::vector<Attached> attached_;
};

}  // namespace hwsim
