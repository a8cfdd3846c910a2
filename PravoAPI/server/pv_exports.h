#pragma once
// Plain exported functions of the stepper API: create and destroy stepper
// devices and reach their byte registers by handle. E_INVALIDARG for a
// handle that is not a live device.

#include <cstdint>

extern "C" {
std::int32_t pvCreateDevice(void** handle, std::int32_t instance);
std::int32_t pvDestroyDevice(void* handle);
std::int32_t _pvReadByte(void* handle, std::uint32_t index, std::uint8_t* value);
std::int32_t _pvWriteByte(void* handle, std::uint32_t index, std::uint8_t value);
std::int32_t _pvReadMultiByte(void* handle, std::uint32_t index, std::uint32_t count, std::uint8_t* out);
std::int32_t _pvWriteMultiByte(void* handle, std::uint32_t index, std::uint32_t count, const std::uint8_t* data);
}
