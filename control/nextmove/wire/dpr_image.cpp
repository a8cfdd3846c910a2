/*
 * Maps the image file as shared memory, so that a store in one process is seen by loads in
 * another. Both create and open drop an earlier mapping and hand their descriptor to map. Release
 * stores pair with acquire loads: whoever sees a new value also sees what the writer stored before
 * it.
 */
#include "control/nextmove/wire/dpr_image.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace nextmove {

namespace {
constexpr size_t kBytes = kImageCells * sizeof(uint32_t);
}

DprImage::~DprImage() { close(); }

bool DprImage::map(int fd) {
    // The descriptor is closed whatever the outcome, as a mapping outlives it.
    void* memory = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) return false;
    cells_ = static_cast<std::atomic<uint32_t>*>(memory);
    return true;
}

bool DprImage::create(const std::filesystem::path& path) {
    close();
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::ftruncate(fd, kBytes) != 0) {
        ::close(fd);
        return false;
    }
    return map(fd);
}

bool DprImage::open(const std::filesystem::path& path) {
    close();
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Touching mapped pages beyond the file's end would raise SIGBUS, so a file under 16400 bytes
    // is refused.
    if (::lseek(fd, 0, SEEK_END) < static_cast<off_t>(kBytes)) {
        ::close(fd);
        return false;
    }
    return map(fd);
}

void DprImage::close() {
    if (cells_) ::munmap(cells_, kBytes);
    cells_ = nullptr;
}

uint32_t DprImage::load(uint32_t cell) const {
    return cell < kImageCells ? cells_[cell].load(std::memory_order_acquire) : 0;
}

void DprImage::store(uint32_t cell, uint32_t value) {
    if (cell < kImageCells) cells_[cell].store(value, std::memory_order_release);
}

}  // namespace nextmove
