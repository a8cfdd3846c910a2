/*
 * Builds the list of CD and DVD drives and makes one of them the selected drive. Discovery opens
 * each device on the bus for its address, then asks it through the shared context what it is, so
 * it overwrites the context's device and handle and leaves both empty. A drive must therefore be
 * selected after discovery, and selecting one fills in its address, names and capabilities. The
 * index a caller passes is the position in the list that discovery built.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {
namespace {

constexpr uint8_t kPeripheralCdDvd = 5;

// Control bytes, zeros included, become spaces, so the c_str() calls in describe() are not cut
// short by a zero inside a field.
std::string inquiry_text(const uint8_t* reply, size_t offset, size_t length) {
    std::string text(reinterpret_cast<const char*>(reply + offset), length);
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    return text;
}

std::string describe(const DriveRecord& drive, const uint8_t* inquiry) {
    // The inquiry fields have fixed widths, so the text is at most 46 characters and always fits.
    char text[128];
    std::snprintf(text, sizeof text, "%d:%d:%d,%c: %s %s %s ", drive.host_adapter, drive.target, drive.lun,
                  drive.letter, inquiry_text(inquiry, 8, 8).c_str(), inquiry_text(inquiry, 16, 16).c_str(),
                  inquiry_text(inquiry, 32, 4).c_str());
    return text;
}

// INQUIRY through a device opened for discovery; true for a CD or DVD device.
bool inquire(DriveContext& context, const std::string& device, uint8_t* reply) {
    context.device = device;
    // cdw_exec keeps using an open handle whatever the device name says, so the previous device's
    // handle has to go before the new name takes effect.
    context.handle.reset();
    std::memset(reply, 0, 64);
    // The low five bits of the first byte are the device type; the upper three are a qualifier and
    // are masked off.
    return cdw_inquiry(context, reply, 64) && (reply[0] & 0x1F) == kPeripheralCdDvd;
}

}  // namespace

bool cdw_discover_drives(DriveContext& context) {
    struct Found {
        DriveRecord drive;
        std::array<uint8_t, 64> inquiry;
    };
    std::vector<Found> addressed, unaddressed;
    for (const std::string& device : context.bus->devices()) {
        if (addressed.size() + unaddressed.size() >= kMaxDrives) break;
        std::unique_ptr<ScsiDevice> opened = context.bus->open(device);
        if (!opened) continue;
        std::optional<ScsiAddress> address = opened->address();
        opened.reset();
        Found found{};
        if (!inquire(context, device, found.inquiry.data())) continue;
        found.drive.device = device;
        if (address) {
            found.drive.host_adapter = address->host_adapter;
            found.drive.target = address->target;
            found.drive.lun = address->lun;
        }
        (address ? addressed : unaddressed).push_back(found);
    }
    // Drives without an address follow the addressed ones, on the host
    // adapters after the highest one found.
    int next_adapter = 0;
    // With addressed drives on adapters 0 and 2, the unaddressed ones get 3, 4 and so on; with no
    // addressed drive they start at 0.
    for (const Found& found : addressed) next_adapter = std::max(next_adapter, found.drive.host_adapter + 1);
    for (Found& found : unaddressed) found.drive.host_adapter = static_cast<uint8_t>(next_adapter++);
    addressed.insert(addressed.end(), unaddressed.begin(), unaddressed.end());
    // The letters stand in for Windows' drive letters: D, E, ... in
    // discovery order.
    context.drives.clear();
    for (Found& found : addressed) {
        found.drive.letter = static_cast<char>('D' + context.drives.size());
        found.drive.description = describe(found.drive, found.inquiry.data());
        context.drives.push_back(found.drive);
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
        // The lock covers only the reset: cdw_exec takes the same non-recursive mutex, so holding
        // it while a command is sent would deadlock.
        std::lock_guard guard(context.lock);
        context.handle.reset();
    }
    context.device = drive.device;
    uint8_t reply[32] = {};
    if (!cdw_inquiry(context, reply, 32)) return false;
    context.vendor.assign(reinterpret_cast<const char*>(reply + 8), 8);
    context.product.assign(reinterpret_cast<const char*>(reply + 16), 16);
    // The result is not checked: a drive that answered INQUIRY counts as selected even when its
    // capabilities cannot be read.
    cdw_read_capabilities(context);
    return true;
}

// Looks only at the stored page, which is all zeros until capabilities have been read, so the
// answer is then false.
bool cdw_can_write(DriveContext& context) { return context.capabilities.page[3] != 0; }

int cdw_speed_multiple(unsigned kilobytes_per_second) {
    // A reported 1411 gives 7.996 and so 8; 0 stays 0.
    return static_cast<int>(std::ceil(kilobytes_per_second / 176.46));
}

}  // namespace cdw
