// What reaches the NextMove library from outside: framed replies on the
// driver's socket, the card's firmware object files and their packed
// blocks. A packed block of the input must unpack to the input again.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "control/nextmove/wire/coff.h"
#include "control/nextmove/wire/frame.h"
#include "control/nextmove/wire/unpack.h"

namespace {

// The input as the bytes a peer sent before closing its end.
void read_frames(std::span<const uint8_t> bytes) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
    // A socket's buffer holds far more than this: the write never blocks.
    const size_t length = std::min<size_t>(bytes.size(), 16384);
    if (::write(ends[1], bytes.data(), length) != static_cast<ssize_t>(length)) std::abort();
    ::close(ends[1]);
    nextmove::Bytes payload;
    while (nextmove::receive_frame(ends[0], payload)) {
        nextmove::WordReader reader(payload);
        uint32_t word = 0;
        while (reader.get(word)) {}
    }
    ::close(ends[0]);
}

void unpack(std::span<const uint8_t> bytes) {
    uint32_t size = 0;
    const uint16_t sized = nextmove::unpacked_size(bytes, size);
    std::vector<uint8_t> output;
    const uint16_t status = nextmove::unpack_block(bytes, output);
    if (status == 0 && (sized != 0 || output.size() != size)) std::abort();

    const std::vector<uint8_t> packed = nextmove::pack_block(bytes);
    std::vector<uint8_t> again;
    if (nextmove::unpack_block(packed, again) != 0 ||
        !std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    read_frames(bytes);
    nextmove::CoffFile file;
    nextmove::parse_coff(bytes, file);
    unpack(bytes);
    return 0;
}
