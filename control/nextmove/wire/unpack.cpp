#include "control/nextmove/wire/unpack.h"

#include <algorithm>
#include "platform/bytes/little_endian.h"

namespace nextmove {

namespace {

constexpr uint16_t kBadImage = 1138;

uint16_t expand(std::span<const uint8_t> in, uint32_t size, std::vector<uint8_t>& out) {
    size_t pos = 0;
    uint32_t flags = 0;
    int flags_left = 0;
    while (pos < in.size()) {
        if (flags_left == 0) {
            if (pos + 2 > in.size()) return kBadImage;
            flags = in[pos] | (in[pos + 1] << 8);
            pos += 2;
            flags_left = 16;
            if (pos == in.size()) break;
        }
        const bool reference = flags & 1;
        flags >>= 1;
        --flags_left;
        if (!reference) {
            if (out.size() >= size) return kBadImage;
            out.push_back(in[pos++]);
            continue;
        }
        if (pos + 2 > in.size()) return kBadImage;
        const size_t count = (in[pos] & 15) + 1;
        const size_t back = (size_t(in[pos] >> 4) << 8) + in[pos + 1];
        pos += 2;
        if (back == 0 || back > out.size() || out.size() + count > size) return kBadImage;
        for (size_t i = 0; i < count; ++i) out.push_back(out[out.size() - back]);
    }
    return pos == in.size() ? 0 : kBadImage;
}

}  // namespace

uint16_t unpacked_size(std::span<const uint8_t> block, uint32_t& size) {
    if (block.size() < 12) return kBadImage;
    size = platform::load_le32(block.data() + 8);
    return 0;
}

uint16_t unpack_block(std::span<const uint8_t> block, std::vector<uint8_t>& output) {
    if (block.size() < 12) return kBadImage;
    const uint32_t packed = platform::load_le32(block.data() + 4);
    const uint32_t size = platform::load_le32(block.data() + 8);
    // A packed stream may be longer than its output (short data with its
    // flag words); the output bounds below catch an inconsistent block.
    if (block.size() - 12 < packed) return kBadImage;
    const auto data = block.subspan(12, packed);
    output.clear();
    if (packed == size) {
        output.assign(data.begin(), data.end());
        return 0;
    }
    // Two bytes of data make at most 16 of output: a block promising more
    // than that is refused before its promised length is reserved.
    if (size / 8 > packed) return kBadImage;
    output.reserve(size);
    const uint16_t status = expand(data, size, output);
    // A stream that ends before its promised length would load a cut image.
    return status == 0 && output.size() != size ? kBadImage : status;
}

std::vector<uint8_t> pack_block(std::span<const uint8_t> data) {
    std::vector<uint8_t> body;
    size_t flag_at = 0;
    int flag_bits = 16;
    auto next_item = [&](bool reference) {
        if (flag_bits == 16) {
            flag_at = body.size();
            body.push_back(0);
            body.push_back(0);
            flag_bits = 0;
        }
        if (reference) body[flag_at + flag_bits / 8] |= uint8_t(1u << (flag_bits % 8));
        ++flag_bits;
    };
    size_t pos = 0;
    while (pos < data.size()) {
        size_t best_len = 0, best_back = 0;
        const size_t window = std::min<size_t>(pos, 4095);
        for (size_t back = 1; back <= window; ++back) {
            size_t len = 0;
            while (len < 16 && pos + len < data.size() && data[pos + len] == data[pos + len - back]) ++len;
            if (len > best_len) {
                best_len = len;
                best_back = back;
                if (len == 16) break;
            }
        }
        if (best_len >= 3) {
            next_item(true);
            body.push_back(static_cast<uint8_t>(((best_back >> 8) << 4) | (best_len - 1)));
            body.push_back(static_cast<uint8_t>(best_back & 0xFF));
            pos += best_len;
        } else {
            next_item(false);
            body.push_back(data[pos++]);
        }
    }
    std::vector<uint8_t> block;
    // A block that would not shrink is stored as it is (P equal to U).
    const bool stored = body.size() >= data.size();
    platform::append_le32(block, 0);
    platform::append_le32(block, static_cast<uint32_t>(stored ? data.size() : body.size()));
    platform::append_le32(block, static_cast<uint32_t>(data.size()));
    if (stored)
        block.insert(block.end(), data.begin(), data.end());
    else
        block.insert(block.end(), body.begin(), body.end());
    return block;
}

}  // namespace nextmove
