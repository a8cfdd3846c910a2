/*
 * Turns register reads and writes into command blocks of 32-bit words and sends them through the
 * card's engine, or straight to the driver while there is no engine. A transfer needs an Open that
 * succeeded; without a handle it fails at once. Devices join the process-wide list in create and
 * leave it in the destructor. The list's mutex guards the list alone, not a device's handle or
 * engine.
 */
#include "PravoAPI/device/step_device.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/newcard/new_pci_stepper.h"
#include "PravoAPI/oldcard/old_pci_stepper.h"
#include "hwsim/pravocard/device_list.h"

namespace pravo {

using namespace pravo03;

namespace {

// The pointers do not own their devices; the caller of create does.
struct DeviceList {
    std::mutex mutex;
    std::vector<CStepDevice*> devices;
};

DeviceList& deviceList() {
    static DeviceList list;
    return list;
}

}  // namespace

HRESULT hresultFromOsError(std::uint32_t error) {
    // The low 16 bits of the error go under a fixed prefix: error 2 becomes 0x80070002, which is
    // negative as a signed value, so a test for hr < 0 catches it.
    return error == 0 ? kOk : static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}

std::unique_ptr<CStepDevice> CStepDevice::create() {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    // The count is checked and the entry added under one lock, so two threads cannot both take the
    // last place.
    if (list.devices.size() >= kMaxDevices) return nullptr;
    std::unique_ptr<CStepDevice> device(new CStepDevice());
    list.devices.push_back(device.get());
    return device;
}

CStepDevice::~CStepDevice() {
    // The card is closed before the list is locked, so stopping the engine does not hold up other
    // threads.
    Close();
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    const auto found = std::find(list.devices.rbegin(), list.devices.rend(), this);
    // base() of a reverse iterator points one past its element, so it is advanced by one first to
    // erase the right entry.
    if (found != list.devices.rend()) list.devices.erase(std::next(found).base());
}

bool CStepDevice::isListed(const CStepDevice* device) {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    // Only addresses are compared and nothing is dereferenced, so a stale pointer can be asked
    // about.
    return device && std::find(list.devices.begin(), list.devices.end(), device) != list.devices.end();
}

std::size_t CStepDevice::listedCount() {
    DeviceList& list = deviceList();
    std::lock_guard lock(list.mutex);
    return list.devices.size();
}

HRESULT CStepDevice::Open(std::int32_t inst) {
    if (handle && instance == inst) return 1;  // S_FALSE: already open here
    // Moving to another instance closes the present one first. Close returns 1 when nothing is
    // open, which is not negative and lets the open go on.
    if (const HRESULT hr = Close(); hr < 0) return hr;
    HRESULT result = kFail;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Instance 2 is tried as \\.\Pravo032 and then through the interface list. A negative
        // instance has no place in that list and gets an empty path.
        const std::string path = attempt == 1 ? "\\\\.\\Pravo03" + std::to_string(inst)
                                 : inst < 0   ? std::string()
                                              : hwsim::pravo::interface_path(static_cast<std::size_t>(inst));
        result = openPath(path, inst);
        if (handle && engine) return kOk;
    }
    return result;
}

HRESULT CStepDevice::openPath(const std::string& path, std::int32_t inst) {
    std::uint32_t error = 0;
    handle = open_device(path, &error);
    if (!handle) return hresultFromOsError(error);
    instance = inst;
    // The engine is still empty here, so a command sent through ControlDevice goes directly to the
    // driver.
    const std::uint32_t revision = CStepper::determineHWRev(*this);
    switch (CStepper::getPlatformForHWRev(revision)) {
    case PLATFORM_PCI_00: engine = std::make_unique<COldPCIStepper>(this); break;
    case PLATFORM_PCI_03: engine = std::make_unique<CNewPCIStepper>(this); break;
    default:
        // A revision with no matching engine gives the handle back, so Open sees the failure and
        // can go on to the second path.
        handle.reset();
        instance = 0;
        return kFail;
    }
    engine->setHWRevision(revision);
    return kOk;
}

HRESULT CStepDevice::Close() {
    if (!handle) return 1;
    if (engine) {
        // The engine's thread must be gone before the engine is.
        engine->setDriverMode(0);
        engine.reset();
    }
    // The handle goes last, because the engine may still need the driver while it stops.
    handle.reset();
    instance = 0;
    return kOk;
}

bool CStepDevice::driverControl(StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength) {
    if (!handle) return false;
    std::uint32_t information = 0;
    return handle->device_control(IOCTL_STEPPER_COMMAND, block, static_cast<std::uint32_t>(inLength), out,
                                  static_cast<std::uint32_t>(outLength), &information) == STATUS_SUCCESS;
}

bool CStepDevice::ControlDevice(StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength) {
    if (engine) {
        unsigned long count = 0;
        return engine->controlDevice(block, inLength, out, outLength, count) >= 0;
    }
    return driverControl(block, inLength, out, outLength);
}

HRESULT CStepDevice::ReadByte(std::uint32_t index, std::uint8_t* value) {
    if (!handle) return kFail;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_READ_BYTE);
    block.set_word(1, index);
    // Twelve bytes are three words: command, index and value. The same block takes the reply,
    // whose word 2 holds the byte read. On failure the caller's value is left untouched.
    if (!ControlDevice(&block, 12, &block, 12)) return kFail;
    *value = static_cast<std::uint8_t>(block.word(2));
    return kOk;
}

HRESULT CStepDevice::WriteByte(std::uint32_t index, std::uint8_t value) {
    if (!handle) return kFail;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_WRITE_BYTE);
    block.set_word(1, index);
    block.set_word(2, value);
    return ControlDevice(&block, 12, nullptr, 0) ? kOk : kFail;
}

HRESULT CStepDevice::ReadMultiByte(std::uint32_t index, std::uint32_t count, std::uint8_t* out) {
    if (count > kMaxMultiBytes) return kInvalidArg;  // the 28-byte block carries 16
    if (!handle) return kFail;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_READ_MULTI_BYTE);
    block.set_word(1, index);
    block.set_word(2, count);
    // The full 28 bytes travel whatever the count: 12 for the three words and 16 for data.
    if (!ControlDevice(&block, kMultiByteBlockBytes, &block, kMultiByteBlockBytes)) return kFail;
    // With a count of 0 the copy is skipped, so out may then be null.
    if (count > 0) std::memcpy(out, block.bytes + 12, count);
    return kOk;
}

HRESULT CStepDevice::WriteMultiByte(std::uint32_t index, std::uint32_t count, const std::uint8_t* data) {
    if (count > kMaxMultiBytes) return kInvalidArg;
    if (!handle) return kFail;
    StepCustomAction block;
    block.set_word(0, STEP_CMD_WRITE_MULTI_BYTE);
    block.set_word(1, index);
    block.set_word(2, count);
    if (count > 0) std::memcpy(block.bytes + 12, data, count);
    // A write expects no reply, hence the null buffer of length 0.
    return ControlDevice(&block, kMultiByteBlockBytes, nullptr, 0) ? kOk : kFail;
}

}  // namespace pravo
