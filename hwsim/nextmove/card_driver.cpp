// The card's driver: each device-control call arrives as one frame (code,
// input values) and is answered with a frame (call succeeded, status,
// output values).
#include <sys/socket.h>
#include <unistd.h>

#include "control/nextmove/wire/device_codes.h"
#include "control/nextmove/wire/frame.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

using nextmove::Bytes;
using nextmove::WordReader;
using nextmove::WordWriter;

namespace {

// What a handler needs for one request. next() moves through the input one word at a time, so a
// handler must also call it for fields it does not use, or the later ones shift.
struct Call {
    NextMoveCard& card;
    WordReader& in;
    WordWriter& out;

    uint32_t next() {
        uint32_t value = 0;
        in.get(value);
        return value;
    }
};

// Sizes arrive in bytes and are used as words, so 8 bytes mean two values. execute takes the
// card's mutex itself; it must not be held here.
void transact(Call c) {
    c.next();  // card number
    const uint16_t code = static_cast<uint16_t>(c.next());
    const uint32_t transmit_bytes = c.next();
    const uint32_t receive_bytes = c.next();
    const uint32_t extra_count = c.next();
    // The three lengths are present whatever extra_count says. A braced list is evaluated left to
    // right, so they are read in frame order.
    uint32_t extra_words[3] = {c.next(), c.next(), c.next()};
    std::vector<uint32_t> transmit(transmit_bytes / 4);
    for (auto& value : transmit) value = c.next();
    std::vector<float> extra;
    for (uint32_t i = 0; i < extra_count && i < 3; ++i) {
        for (uint32_t v = 0; v < extra_words[i]; ++v) extra.push_back(nextmove::bits_float(c.next()));
    }
    std::vector<uint32_t> reply;
    const uint16_t status = c.card.execute(code, transmit, extra, receive_bytes / 4, reply);
    c.out.put(status);
    // The driver gets exactly the number of values it asked for: a shorter reply is filled with
    // zeros, as when a command is refused, and a longer one is cut.
    for (uint32_t i = 0; i < receive_bytes / 4; ++i) c.out.put(i < reply.size() ? reply[i] : 0);
}

void load_coff(Call c) {
    c.next();
    const uint32_t blocks = c.next();
    const uint32_t entry = c.next();
    c.next();  // load mode
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> sections;
    // The counts come from the request, so the bytes left bound both loops: 8 for a block's
    // address and count, 4 for each value. A block cut short is passed on with the values that
    // arrived.
    for (uint32_t b = 0; b < blocks && c.in.remaining() >= 8; ++b) {
        const uint32_t address = c.next();
        const uint32_t count = c.next();
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < count && c.in.remaining() >= 4; ++i) values.push_back(c.next());
        sections.emplace_back(address, std::move(values));
    }
    c.out.put(c.card.load_blocks(entry, sections, true));
}

void download_program(Call c) {
    c.next();
    c.next();  // mode
    const uint32_t size = c.next();
    // The stated size is limited to the bytes present before the string is allocated.
    std::string text(std::min<size_t>(size, c.in.remaining()), '\0');
    c.in.get_bytes(text.data(), text.size());
    // Character 26 ends a program text, as in a console load, and is not part of the program.
    if (!text.empty() && text.back() == 26) text.pop_back();
    c.card.store_program(std::move(text));
    c.out.put(0);
}

void upload_program(Call c) {
    c.next();
    c.next();
    const uint32_t capacity = c.next();
    const std::string text = c.card.program_text();
    // A program of 500 characters with room for 400 answers 1027 and 500, without text, which
    // tells the caller the room needed. An exact fit is sent.
    if (text.size() > capacity) {
        c.out.put(1027).put(static_cast<uint32_t>(text.size()));
        return;
    }
    c.out.put(0).put(static_cast<uint32_t>(text.size())).put_bytes(text.data(), text.size());
}

void dual_port(Call c, uint32_t code) {
    c.next();
    const int address = static_cast<int>(c.next());
    CardMemory& memory = c.card.memory();
    if (address < 0 || address >= memory.size() + (memory.pci() ? 0 : 0)) {
        c.out.put(1011).put(0);
        return;
    }
    // memory() hands out the image without locking, and other threads use it too, so the caller
    // locks around the access.
    std::lock_guard guard(c.card.mutex());
    switch (code) {
    case nextmove::kIoReadDpr32: c.out.put(0).put(memory.value(address)); break;
    case nextmove::kIoReadDpr16: c.out.put(0).put(memory.word(address)); break;
    case nextmove::kIoWriteDpr:
        memory.set_value(address, c.next());
        c.out.put(0);
        break;
    case nextmove::kIoWriteDpr16:
        memory.set_word(address, static_cast<uint16_t>(c.next()));
        c.out.put(0);
        break;
    }
}

// Returns false, with nothing written to out, for a code it does not handle. Event registration is
// absent because it needs the connection's descriptor.
bool dispatch(NextMoveCard& card, uint32_t code, WordReader& in, WordWriter& out) {
    Call c{card, in, out};
    switch (code) {
    case nextmove::kIoTransact: transact(c); return true;
    case nextmove::kIoReadDpr32:
    case nextmove::kIoReadDpr16:
    case nextmove::kIoWriteDpr:
    case nextmove::kIoWriteDpr16: dual_port(c, code); return true;
    case nextmove::kIoReadConsoleByte: {
        c.next();
        uint8_t byte = 0;
        const uint16_t status = card.console_read(byte);
        out.put(status).put(byte);
        return true;
    }
    case nextmove::kIoWriteConsoleByte: {
        c.next();
        out.put(card.console_write(static_cast<uint8_t>(c.next())));
        return true;
    }
    case nextmove::kIoResetCard: out.put(card.reset_to_boot_loader()); return true;
    case nextmove::kIoLoadCoff: load_coff(c); return true;
    case nextmove::kIoDownloadProgram: download_program(c); return true;
    case nextmove::kIoUploadProgram: upload_program(c); return true;
    case nextmove::kIoIsCardPresent: out.put(1); return true;
    }
    return false;
}

}  // namespace

// A registration with a nonzero handle makes the calling connection the
// kind's event channel; handle 0 closes the kind's channel.
void NextMoveCard::register_event_channel(int fd, WordReader& in) {
    uint32_t card = 0, kind = 0, handle = 0;
    in.get(card);
    in.get(kind);
    in.get(handle);
    std::lock_guard guard(mutex_);
    auto it = event_channels_.find(static_cast<int>(kind));
    // Another connection registering the same kind takes it over and the old connection stays
    // open. Handle 0 shuts the old one down, so that the loop receiving on it can end.
    if (it != event_channels_.end() && (handle == 0 || it->second != fd)) {
        if (handle == 0) ::shutdown(it->second, SHUT_RDWR);
        event_channels_.erase(it);
    }
    if (handle != 0) event_channels_[static_cast<int>(kind)] = fd;
}

// Answers one request at a time until the card stops or the socket fails. running_ is looked at
// only between frames.
void NextMoveCard::handle_driver_client(int fd) {
    Bytes request;
    while (running_ && nextmove::receive_frame(fd, request)) {
        WordReader in(request);
        uint32_t code = 0;
        in.get(code);
        WordWriter out;
        bool known = true;
        if (code == nextmove::kIoEventHandler) {
            register_event_channel(fd, in);
            out.put(0);
        } else {
            known = dispatch(*this, code, in, out);
        }
        // An unknown control code fails the call itself, as a driver does.
        WordWriter reply;
        // This first word tells whether the call itself worked; the card's status follows it. A
        // command unknown to the firmware is therefore 1 then 2, while an unknown control code is
        // a lone 0.
        reply.put(known ? 1 : 0);
        reply.put_bytes(out.bytes().data(), out.bytes().size());
        if (!nextmove::send_frame(fd, reply.bytes())) break;
    }
    std::lock_guard guard(mutex_);
    // The system can give a closed descriptor's number to a later connection, which would then
    // receive events it never registered for.
    std::erase_if(event_channels_, [fd](const auto& channel) { return channel.second == fd; });
}

}  // namespace nmcard
