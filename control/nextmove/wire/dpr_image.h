#pragma once
// The card's dual-port memory as a shared file mapped by the card and by the
// library objects that reach the card without its driver. Each cell is a
// 32-bit word accessed atomically, so both sides may touch it at once.

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "control/nextmove/wire/device_codes.h"

namespace nextmove {

class DprImage {
public:
    DprImage() = default;
    ~DprImage();
    DprImage(const DprImage&) = delete;
    DprImage& operator=(const DprImage&) = delete;

    // The card creates (mode 0600) and clears the image; users open it.
    bool create(const std::filesystem::path& path);
    bool open(const std::filesystem::path& path);
    void close();
    bool is_open() const { return cells_ != nullptr; }

    uint32_t load(uint32_t cell) const;
    void store(uint32_t cell, uint32_t value);

private:
    bool map(int fd);
    std::atomic<uint32_t>* cells_ = nullptr;
};

}  // namespace nextmove
