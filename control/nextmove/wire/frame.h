#pragma once
// One framed exchange on a stream socket: a 32-bit little-endian byte count,
// then that many bytes. Payloads are sequences of 32-bit little-endian values.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nextmove {

using Bytes = std::vector<uint8_t>;

// Largest frame either side accepts (a program text of 1,500,000 bytes and
// its header fit).
inline constexpr uint32_t kMaxFrame = 2'000'000;

bool send_frame(int fd, const Bytes& payload);
bool receive_frame(int fd, Bytes& payload);

// Appends and reads 32-bit little-endian values.
class WordWriter {
public:
    WordWriter& put(uint32_t value);
    WordWriter& put_float(float value);
    WordWriter& put_bytes(const void* data, size_t size);
    const Bytes& bytes() const { return bytes_; }
    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

class WordReader {
public:
    explicit WordReader(const Bytes& bytes, size_t offset = 0) : bytes_(bytes), pos_(offset) {}
    bool get(uint32_t& value);
    bool get_bytes(void* data, size_t size);
    size_t remaining() const { return bytes_.size() - pos_; }

private:
    const Bytes& bytes_;
    size_t pos_;
};

inline uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float bits_float(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Connects to a Unix-domain stream socket; -1 on failure.
int connect_unix(const std::string& path);

}  // namespace nextmove
