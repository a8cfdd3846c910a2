#include <cmath>
#include <cstdio>
#include <cstring>

#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

constexpr uint8_t kPeripheralCdDvd = 5;

std::string inquiry_text(const uint8_t* reply, size_t offset, size_t length) {
    std::string text(reinterpret_cast<const char*>(reply + offset), length);
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    return text;
}

std::string describe(const DriveRecord& drive, const uint8_t* inquiry) {
    char text[128];
    std::snprintf(text, sizeof text, "%d:%d:%d,%c: %s %s %s ", drive.host_adapter, drive.target, drive.lun,
                  drive.letter, inquiry_text(inquiry, 8, 8).c_str(), inquiry_text(inquiry, 16, 16).c_str(),
                  inquiry_text(inquiry, 32, 4).c_str());
    return text;
}

// INQUIRY through a device opened for discovery; true for a CD or DVD device.
bool inquire(DriveContext& context, const std::string& device, uint8_t* reply) {
    context.device = device;
    context.handle.reset();
    std::memset(reply, 0, 64);
    return cdw_inquiry(context, reply, 64) && (reply[0] & 0x1F) == kPeripheralCdDvd;
}

}  // namespace

bool cdw_discover_drives(DriveContext& context) {
    context.drives.clear();
    std::vector<DriveRecord> addressed, unaddressed;
    for (const std::string& device : context.bus->devices()) {
        if (addressed.size() + unaddressed.size() >= kMaxDrives) break;
        std::unique_ptr<ScsiDevice> opened = context.bus->open(device);
        if (!opened) continue;
        std::optional<ScsiAddress> address = opened->address();
        opened.reset();
        uint8_t reply[64];
        if (!inquire(context, device, reply)) continue;
        DriveRecord drive;
        drive.device = device;
        if (address) {
            drive.host_adapter = address->host_adapter;
            drive.target = address->target;
            drive.lun = address->lun;
        }
        drive.description = std::string(reinterpret_cast<const char*>(reply), 64);  // described below
        (address ? addressed : unaddressed).push_back(drive);
    }
    // Drives without an address follow the addressed ones, on the host
    // adapters after the highest one found.
    int next_adapter = 0;
    for (const DriveRecord& drive : addressed) next_adapter = std::max(next_adapter, drive.host_adapter + 1);
    for (DriveRecord& drive : unaddressed) drive.host_adapter = static_cast<uint8_t>(next_adapter++);
    context.drives = addressed;
    context.drives.insert(context.drives.end(), unaddressed.begin(), unaddressed.end());
    // The letters stand in for Windows' drive letters: D, E, ... in
    // discovery order.
    for (size_t i = 0; i < context.drives.size(); ++i) {
        DriveRecord& drive = context.drives[i];
        drive.letter = static_cast<char>('D' + i);
        uint8_t inquiry[64];
        std::memcpy(inquiry, drive.description.data(), 64);
        drive.description = describe(drive, inquiry);
    }
    context.device.clear();
    context.handle.reset();
    // ASPI has no counterpart here: a computer without a drive that answers
    // simply has an empty list.
    return true;
}

char cdw_drive_letter(const DriveContext& context, size_t index) {
    return index < context.drives.size() ? context.drives[index].letter : 0;
}

bool cdw_select_drive(DriveContext& context, size_t index) {
    if (index >= context.drives.size()) return false;
    const DriveRecord& drive = context.drives[index];
    context.address = ScsiAddress{drive.host_adapter, drive.target, drive.lun};
    context.letter = drive.letter;
    {
        std::lock_guard guard(context.lock);
        context.handle.reset();
    }
    context.device = drive.device;
    uint8_t reply[32] = {};
    if (!cdw_inquiry(context, reply, 32)) return false;
    context.vendor.assign(reinterpret_cast<const char*>(reply + 8), 8);
    context.product.assign(reinterpret_cast<const char*>(reply + 16), 16);
    cdw_read_capabilities(context);
    return true;
}

bool cdw_can_write(DriveContext& context) { return context.capabilities.page[3] != 0; }

int cdw_speed_multiple(unsigned kilobytes_per_second) {
    return static_cast<int>(std::ceil(kilobytes_per_second / 176.46));
}

}  // namespace cdw
