/*
 * Opens stepper cards by path and carries command blocks to them. open_device brings the device
 * list up to date, finds the device and creates its engine; device_control then copies each
 * request into a local block, and serve checks it and either accesses the window itself or passes
 * it to the engine. The engine comes back through the register methods, which take lock_ briefly
 * in window(), so lock_ must not be held while the engine is running. A separate lock in
 * LoadedDriver guards the list of devices.
 */
#include "Drivers/Pravo03/pravo03_driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "hwsim/pravocard/device_list.h"
#include "platform/log/logger.h"

namespace pravo03 {

namespace {

constexpr std::uint32_t kErrorFileNotFound = 2;

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, hence the casts to unsigned char.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// Device objects.

PCIStepDevice::PCIStepDevice(std::uint32_t unit) : unit_(unit) {}

PCIStepDevice::~PCIStepDevice() {
    // The engine goes first, while the window is still mapped; after OnStopDevice its register
    // writes would be dropped.
    engine_.reset();  // its destructor puts it to driver mode 0
    OnStopDevice();
}

std::string PCIStepDevice::device_name() const { return "\\Device\\Pravo03" + std::to_string(unit_); }

std::array<std::string, 2> PCIStepDevice::symbolic_links() const {
    return {"Pravo03" + std::to_string(unit_), "PCIStep" + std::to_string(unit_)};
}

std::uint32_t PCIStepDevice::OnStartDevice(const CardRanges& ranges) {
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!ranges[i]) {
            // A partial mapping is not kept: if range 2 is empty, ranges 0 and 1 are released
            // again.
            ranges_ = {};
            return STATUS_INSUFFICIENT_RESOURCES;
        }
        ranges_[i] = ranges[i];
    }
    return STATUS_SUCCESS;
}

std::uint32_t PCIStepDevice::OnStopDevice() {
    std::lock_guard guard(lock_);
    ranges_ = {};
    return STATUS_SUCCESS;
}

// Range 2 alone decides, since all register access goes through it.
bool PCIStepDevice::started() const { return window() != nullptr; }

MemoryRange PCIStepDevice::window() const {
    std::lock_guard guard(lock_);
    // Returns a shared reference, so a caller's window stays alive even if the device is stopped
    // meanwhile.
    return ranges_[2];
}

std::uint32_t PCIStepDevice::Create() {
    std::lock_guard guard(lock_);
    // Built while lock_ is held. The mutex is not recursive, so the engine's constructor must not
    // access registers.
    if (!engine_) engine_ = make_old_card_engine(*this);
    return STATUS_SUCCESS;
}

DriverEngine* PCIStepDevice::engine() {
    std::lock_guard guard(lock_);
    return engine_.get();
}

bool PCIStepDevice::registers_mapped(std::uint32_t index, std::uint32_t count) const {
    const MemoryRange w = window();
    // Computed in 64 bits: index 0xFFFFFFFF with count 1 would wrap to 0 in 32 bits and pass. A
    // window of 64 bytes holds registers 0 to 15.
    return w && (static_cast<std::uint64_t>(index) + count) * 4 <= w->length();
}

std::uint32_t PCIStepDevice::read_register(std::uint32_t index) {
    const MemoryRange w = window();
    // An unmapped register reads as 0, and the writes below are silently dropped.
    return w && registers_mapped(index, 1) ? w->read32(4ull * index) : 0;
}

void PCIStepDevice::write_register32(std::uint32_t index, std::uint32_t value) {
    if (const MemoryRange w = window(); w && registers_mapped(index, 1)) w->write32(4ull * index, value);
}

void PCIStepDevice::write_register8(std::uint32_t index, std::uint8_t value) {
    // Registers are four bytes apart, so register 7 is the single byte at offset 28.
    if (const MemoryRange w = window(); w && registers_mapped(index, 1)) w->write8(4ull * index, value);
}

std::uint32_t PCIStepDevice::device_control(std::uint32_t control_code, const void* input, std::uint32_t input_length,
                                            void* output, std::uint32_t output_length, std::uint32_t* information) {
    *information = 0;
    if (control_code != IOCTL_STEPPER_COMMAND || input == nullptr || input_length < 4 ||
        (output_length > 0 && output == nullptr))
        return STATUS_INVALID_PARAMETER;
    // A caller may hand a buffer longer than any block: only the block's bytes
    // are read, and only the reply is written back.
    StepCustomAction block;  // the system buffer
    // The block starts out zeroed, so words that a short request leaves out read as 0.
    std::memcpy(block.bytes, input, std::min<std::size_t>(input_length, kMaxBlockBytes));
    std::uint32_t reply = 0;
    const std::uint32_t status = serve(block, input_length, output_length, &reply);
    if (status != STATUS_SUCCESS) return status;
    // The engine may report a longer reply than the caller has room for, so it is cut to the
    // output length.
    reply = std::min(reply, output_length);
    if (reply > 0) std::memcpy(output, block.bytes, reply);
    *information = reply;
    return status;
}

std::uint32_t PCIStepDevice::serve(StepCustomAction& block, std::uint32_t input_length, std::uint32_t output_length,
                                   std::uint32_t* reply) {
    // Nothing reaches the card or the engine before the window is mapped: the
    // engine would read zeros and take them for the card (its platform probe
    // is kept once made).
    if (!started()) return STATUS_INVALID_PARAMETER;
    const std::uint32_t code = block.code();
    // A word counts only if it was sent whole: with 6 input bytes, word 1 is half filled and is
    // taken as 0.
    const std::uint32_t word1 = input_length >= 8 ? block.word(1) : 0;
    const std::uint32_t word2 = input_length >= 12 ? block.word(2) : 0;
    // Must precede command_lengths, whose 12 + count would wrap: a count of 0xFFFFFFF8 would ask
    // for only 4 bytes. The limit of 124 is the room behind the three header words.
    if ((code == STEP_CMD_READ_MULTI_BYTE || code == STEP_CMD_WRITE_MULTI_BYTE) && word2 > kMaxBlockBytes - 12)
        return STATUS_INVALID_PARAMETER;
    const BlockLengths need = command_lengths(code, word2, word1);
    if (input_length < need.request || output_length < need.answer) return STATUS_INVALID_PARAMETER;
    if (code == STEP_CMD_READ_REGISTER || code == STEP_CMD_WRITE_REGISTER) {
        const MemoryRange w = window();
        // Here word 1 is a byte offset, not a register index. The window is fetched again because
        // the device may have been stopped since the check above.
        if (!w || word1 % 4 != 0 || static_cast<std::uint64_t>(word1) + 4 > w->length())
            return STATUS_INVALID_PARAMETER;
        if (code == STEP_CMD_READ_REGISTER) {
            block.set_word(2, w->read32(word1));
        } else {
            w->write32(word1, block.word(2));
        }
        *reply = 12;
        return STATUS_SUCCESS;
    }
    // Null until the first Create, so a device that was started but not opened serves only raw
    // access.
    DriverEngine* served_by = engine();
    if (!served_by) return STATUS_INVALID_PARAMETER;
    return served_by->dispatch(block, *reply);
}

// The driver object.

std::uint32_t PCIStep::DriverEntry() {
    // Devices still held by callers live on, but can no longer be found.
    devices_.clear();
    return STATUS_SUCCESS;
}

std::uint32_t PCIStep::AddDevice(const CardRanges& ranges) {
    auto device = std::make_shared<PCIStepDevice>(unit_count());
    // Listed before it is started and kept if the start fails, so that unit numbers stay in step
    // with the cards.
    devices_.push_back(device);
    platform::log_message(platform::LOG_VERBOSE, "PV: PCIStepDevice Created!");
    return device->OnStartDevice(ranges);
}

std::shared_ptr<PCIStepDevice> PCIStep::device(std::uint32_t unit) const {
    return unit < devices_.size() ? devices_[unit] : nullptr;
}

std::shared_ptr<PCIStepDevice> PCIStep::find(const std::string& link) const {
    std::string_view name = link;
    constexpr std::string_view kDosPrefix = "\\\\.\\";
    // Both forms are accepted: "\\.\pcistep0" is cut to "pcistep0" and matches the second link of
    // unit 0.
    if (name.substr(0, kDosPrefix.size()) == kDosPrefix) name.remove_prefix(kDosPrefix.size());
    for (const auto& d : devices_) {
        for (const std::string& l : d->symbolic_links()) {
            if (equals_nocase(name, l)) return d;
        }
    }
    return nullptr;
}

// The driver as loaded for the device list.

namespace {

struct LoadedDriver {
    std::mutex lock;
    // Entry n is the card of unit n.
    std::vector<MemoryRange> cards;
    PCIStep driver;
    bool loaded = false;
};

LoadedDriver& loaded() {
    static LoadedDriver instance;
    return instance;
}

// Cards added or taken away: the driver is unloaded with its last device and
// loaded again for the cards now present, numbered from 0.
void follow_device_list(LoadedDriver& d) {
    std::vector<MemoryRange> now;
    for (std::size_t n = 0; n < hwsim::pravo::card_count(); ++n) now.push_back(hwsim::pravo::card(n));
    // Cards are compared by identity and order, so a replaced card forces a reload even if the
    // number is unchanged.
    if (d.loaded && now == d.cards) return;
    d.driver.DriverEntry();
    for (std::size_t n = 0; n < now.size(); ++n) d.driver.AddDevice(hwsim::pravo::card_ranges(n));
    d.cards = std::move(now);
    d.loaded = true;
}

}  // namespace

std::shared_ptr<PCIStepDevice> open_device(const std::string& path, std::uint32_t* os_error) {
    LoadedDriver& d = loaded();
    std::shared_ptr<PCIStepDevice> device;
    {
        // Held over both the reload and the lookup, so that card positions and unit numbers agree.
        std::lock_guard guard(d.lock);
        follow_device_list(d);
        device = d.driver.find(path);
        if (!device) {
            // The card's interface path names the same card as its unit.
            const auto card = hwsim::pravo::card_of_interface(path);
            for (std::size_t n = 0; card && n < d.cards.size(); ++n) {
                if (d.cards[n] == card) device = d.driver.device(static_cast<std::uint32_t>(n));
            }
        }
    }
    if (!device) {
        *os_error = kErrorFileNotFound;
        return nullptr;
    }
    *os_error = 0;
    // Runs after the list lock is released; the shared pointer keeps the device alive if another
    // open reloads the driver.
    device->Create();
    return device;
}

}  // namespace pravo03
