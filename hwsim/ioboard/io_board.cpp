/*
 * Plays a serial board on the master side of a pseudo-terminal. A thread started by Start() runs
 * Serve(), which reads whatever bytes arrive and feeds them singly to TakeByte(); each complete
 * request goes on to AnswerRequest(), which stores the outputs and writes the reply chosen by
 * SetAnswer(). Other threads steer and watch it through atomics, and the last request is copied
 * under lock_. The partial frame has no lock, as it belongs to whichever thread feeds the bytes.
 */
#include "hwsim/ioboard/io_board.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "Lib/Nolvex/board/board_frame.h"
#include "hwsim/pty/pty_far_end.h"

namespace hwsim {

namespace {

using nolvex::board::kFrameSize;

// Adds room for the two CRC bytes and passes the length without them, so a 9-byte body becomes an
// 11-byte frame.
std::vector<uint8_t> sealed(std::vector<uint8_t> body) {
    body.resize(body.size() + 2);
    nolvex::board::seal_frame(body.data(), body.size() - 2);
    return body;
}

std::vector<uint8_t> data_reply(uint64_t inputs) {
    std::vector<uint8_t> body(9);
    body[0] = 0x55;  // the lead byte of a reply is the board's own
    // Lowest byte first: inputs 0x0102 give 0x02 in body[1] and 0x01 in body[2].
    for (int k = 0; k < 8; ++k) body[1 + k] = static_cast<uint8_t>(inputs >> (8 * k));
    return sealed(body);
}

}  // namespace

// A std::thread destroyed while joinable ends the program, so the thread is joined first.
IoBoard::~IoBoard() { Stop(); }

bool IoBoard::Start(std::string* error) {
    Stop();
    if (!hwsim::open_pty_far_end(master_, device_, error)) return false;
    // Cleared before the thread exists, or after an earlier Stop() Serve() would return at once.
    stop_.store(false);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void IoBoard::Stop() {
    if (!thread_.joinable()) return;
    stop_.store(true);
    // Joining before closing keeps Serve() from using a closed descriptor.
    thread_.join();
    ::close(master_);
    master_ = -1;
}

void IoBoard::SetAnswer(Answer answer, int value) {
    // The value goes first, so a thread that sees the new answer kind also sees its value.
    value_.store(value);
    answer_.store(static_cast<int>(answer));
}

std::array<uint8_t, 11> IoBoard::LastRequest() const {
    std::lock_guard guard(lock_);
    return last_;
}

// The count runs over the board's whole life, not from this call, so to wait for one more pass
// RequestsTaken() + 1.
bool IoBoard::WaitForRequests(int count, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (requests_.load() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void IoBoard::Serve() {
    uint8_t chunk[64];
    while (!stop_.load()) {
        pollfd p{master_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ on a quiet line.
        const int ready = ::poll(&p, 1, 20);
        if (ready <= 0) continue;
        if (!(p.revents & POLLIN)) {
            // No one holds the line: wait for the broker to open it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // A request may be split over several reads; pending_ carries the part already received.
        for (ssize_t i = 0; i < n; ++i) TakeByte(chunk[i]);
    }
}

void IoBoard::TakeBytes(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) TakeByte(bytes[i]);
}

// Collects a request; a frame that is not one is slid a byte to find the next.
void IoBoard::TakeByte(uint8_t byte) {
    pending_[pendingCount_++] = byte;
    if (pendingCount_ < kFrameSize) return;
    const uint16_t crc = nolvex::board::Crc16Modbus(pending_.data(), kFrameSize - 2);
    // The CRC arrives low byte first: 0x1234 would be 0x34 in byte 9 and 0x12 in byte 10.
    if (pending_[0] == nolvex::board::kRequestLead && pending_[9] == (crc & 0xFF) && pending_[10] == (crc >> 8)) {
        AnswerRequest(pending_);
        pendingCount_ = 0;
        return;
    }
    // Dropping one byte and keeping ten lets the next byte complete a new candidate, so a stray
    // byte before a request costs only that byte.
    std::memmove(pending_.data(), pending_.data() + 1, kFrameSize - 1);
    pendingCount_ = kFrameSize - 1;
}

void IoBoard::AnswerRequest(const std::array<uint8_t, 11>& request) {
    uint64_t outputs = 0;
    for (int k = 0; k < 8; ++k) outputs |= uint64_t(request[1 + k]) << (8 * k);
    outputs_.store(outputs);
    {
        std::lock_guard guard(lock_);
        last_ = request;
    }
    std::vector<uint8_t> reply;
    switch (static_cast<IoBoard::Answer>(answer_.load())) {
    case Answer::Data: reply = data_reply(inputs_.load()); break;
    case Answer::Status: reply = sealed({0x55, static_cast<uint8_t>(value_.load())}); break;
    case Answer::BadCrc:
        reply = data_reply(inputs_.load());
        // Flipping the last byte always spoils the CRC but keeps the length and the data.
        reply.back() ^= 0xFF;
        break;
    case Answer::OddLength: {
        // Two bytes are the CRC itself, so that is the smallest length; a value of 5 gives three
        // filler bytes and the CRC.
        const int length = value_.load() < 2 ? 2 : value_.load();
        reply = sealed(std::vector<uint8_t>(static_cast<std::size_t>(length - 2), 0xA5));
        break;
    }
    case Answer::Trailing:
        reply = data_reply(inputs_.load());
        reply.insert(reply.end(), {0xEE, 0xEE, 0xEE});
        break;
    case Answer::Silent: break;
    }
    if (!reply.empty()) {
        const ssize_t written = ::write(master_, reply.data(), reply.size());
        (void)written;  // a line no one holds drops the reply, as a cable would
    }
    // Counted last, even when silent, so that WaitForRequests() returns only after the outputs and
    // last request are stored.
    requests_.fetch_add(1);
}

}  // namespace hwsim
