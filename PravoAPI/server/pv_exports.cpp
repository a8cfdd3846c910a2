// The exported plain functions over stepper devices: a handle is a device's
// address, valid while the device stands in the device list.

#include "PravoAPI/server/pv_exports.h"

#include "PravoAPI/device/step_device.h"

using pravo::CStepDevice;
using pravo::HRESULT;

namespace {

constexpr HRESULT kInvalidArg = pravo::kInvalidArg;

// A void pointer carries no type, so the device list decides: a null, destroyed or foreign address
// comes back as nullptr, which the callers turn into kInvalidArg.
CStepDevice* listed(void* handle) {
    auto* device = static_cast<CStepDevice*>(handle);
    return CStepDevice::isListed(device) ? device : nullptr;
}

}  // namespace

// The handle is cleared first, so every failure after that leaves it null. After success the
// caller owns the device and must give it back through pvDestroyDevice.
extern "C" HRESULT pvCreateDevice(void** handle, std::int32_t instance) {
    *handle = nullptr;
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    if (!device) return pravo::kFail;  // the list holds 16 devices
    const HRESULT hr = device->Open(instance);
    // Only negative results are failures. Here the unique_ptr deletes the device, while a positive
    // result goes on to release it to the caller.
    if (hr < 0) return hr;
    *handle = device.release();
    return hr;
}

extern "C" HRESULT pvDestroyDevice(void* handle) {
    CStepDevice* device = listed(handle);
    if (!device) return kInvalidArg;
    // The result has to be taken before the delete. The device goes even if Close fails, so the
    // handle is spent whatever this returns.
    const HRESULT hr = device->Close();
    delete device;
    return hr;
}

extern "C" HRESULT _pvReadByte(void* handle, std::uint32_t index, std::uint8_t* value) {
    CStepDevice* device = listed(handle);
    return device ? device->ReadByte(index, value) : kInvalidArg;
}

extern "C" HRESULT _pvWriteByte(void* handle, std::uint32_t index, std::uint8_t value) {
    CStepDevice* device = listed(handle);
    return device ? device->WriteByte(index, value) : kInvalidArg;
}

extern "C" HRESULT _pvReadMultiByte(void* handle, std::uint32_t index, std::uint32_t count, std::uint8_t* out) {
    CStepDevice* device = listed(handle);
    return device ? device->ReadMultiByte(index, count, out) : kInvalidArg;
}

extern "C" HRESULT _pvWriteMultiByte(void* handle, std::uint32_t index, std::uint32_t count, const std::uint8_t* data) {
    CStepDevice* device = listed(handle);
    return device ? device->WriteMultiByte(index, count, data) : kInvalidArg;
}
