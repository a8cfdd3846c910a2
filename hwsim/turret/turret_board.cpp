/*
 * Simulates a turret controller on the far end of a pseudo-terminal. Bytes read by the board
 * thread, or fed in through TakeBytes, go to a keyboard menu or to a framed command protocol,
 * depending on the mode. A command is carried out only after its checksum has matched and the host
 * has confirmed the board's accept byte; a query is its code sent twice. Execute only schedules
 * most movements, and Settle completes them once their time is up, so it has to run regularly. The
 * lock guards part positions, the command log and the terminal text, which other threads may read.
 */
#include "hwsim/turret/turret_board.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hwsim/pty/pty_far_end.h"

namespace hwsim {

namespace {

constexpr uint8_t kAccept = 0xAA, kReject = 0x55, kEnter = 0xF0, kLeave = 0xF1;
constexpr uint8_t kBell = 0x07, kFormFeed = 0x0C;
constexpr uint8_t kResync[6] = {'P', 'P', 'P', 'P', 'P', 'Z'};

// Queries carry no arguments and no checksum; the host sends the code a second time instead.
bool is_query(uint8_t code) { return code == 1 || code == 2 || code == 4 || code == 6; }

// The argument bytes of each command code; -1: not a command.
int argument_count(uint8_t code, bool wide) {
    // Queries never get here, because StartFrame sorts them out first.
    switch (code) {
    case 7:
    case 23:
    case 24:
    case 25:
    case 26: return 1;
    case 8:
    case 11: return 2;
    case 34:
    case 35:
    case 36:
    case 37: return 4;
    case 38: return wide ? 3 : 2;
    case 43: return 3;
    case 27:
    case 28:
    case 29:
    case 39:
    case 40:
    case 46:
    case kEnter:
    case kLeave: return 0;
    default: return code >= 12 && code <= 22 && code != 20 ? 0 : -1;
    }
}

// The last byte is the XOR of the code and the body: code 6 with body 03 becomes 06 03 05.
std::vector<uint8_t> sealed(uint8_t code, std::vector<uint8_t> body) {
    uint8_t sum = code;
    for (uint8_t b : body) sum ^= b;
    body.insert(body.begin(), code);
    body.push_back(sum);
    return body;
}

}  // namespace

TurretBoard::TurretBoard() { ResetState(); }

// The thread uses this object's members, so it has to be joined before they are destroyed.
TurretBoard::~TurretBoard() { Stop(); }

bool TurretBoard::Start(std::string* error) {
    // A board that is already running is shut down first, so its thread and master side are not
    // left behind. Part positions and the mode carry over from before.
    Stop();
    if (!hwsim::open_pty_far_end(master_, device_, error)) return false;
    stop_.store(false);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void TurretBoard::Stop() {
    if (!thread_.joinable()) return;
    stop_.store(true);
    // Serve polls and reads the master side until it ends, so the descriptor may be closed only
    // after the join.
    thread_.join();
    ::close(master_);
    master_ = -1;
}

// The command log and the collected terminal text survive this; they are emptied only by
// ClearCommands and TakeTerminalText.
void TurretBoard::ResetState() {
    std::lock_guard guard(lock_);
    for (int p = 0; p < kParts; ++p) commanded_[p] = far_[p] = moving_[p] = false;
    carousel_ = carouselTarget_ = 0;
    spindleEmpty_ = false;
    options_ = 0;
    mode_ = Mode::Terminal;
}

// The board thread's own parsing state starts afresh there.
void TurretBoard::ResetParsing() {
    parse_ = Parse::Idle;
    subMenu_ = false;
    // Without this, bytes from before the power cycle could complete a resync sequence.
    std::memset(window_, 0, sizeof window_);
}

void TurretBoard::SetPowered(bool on) {
    // Only the change from off to on resets the board; switching on a board that already has power
    // changes nothing.
    if (on && !powered_.load()) {
        ResetState();
        // This is set before the power flag, so that the first byte Take accepts after power-up
        // already finds it and clears the old parsing state.
        restarted_ = true;
    }
    powered_ = on;
}

void TurretBoard::Serve() {
    uint8_t chunk[64];
    while (!stop_.load()) {
        Settle();
        pollfd p{master_, POLLIN, 0};
        // The short timeout lets moves settle and a stop request be noticed even when the host
        // sends nothing.
        if (::poll(&p, 1, 5) <= 0) continue;
        if (!(p.revents & POLLIN)) {
            // No one holds the line: wait for the host to open it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) Take(chunk[i]);
    }
}

void TurretBoard::Send(const std::vector<uint8_t>& bytes) {
    // A silent or unpowered board still runs the code that wanted to answer; only the bytes are
    // dropped.
    if (silent_.load() || !powered_.load() || bytes.empty()) return;
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    (void)written;  // a line no one holds drops the bytes, as a cable would
}

void TurretBoard::SendText(const std::string& text) {
    // The text is recorded below even when Send drops it.
    Send(std::vector<uint8_t>(text.begin(), text.end()));
    std::lock_guard guard(lock_);
    terminalText_ += text;
}

// Feeds the parser on the caller's thread, without the pseudo-terminal. The parsing state has no
// lock, so only one thread may feed bytes at a time.
void TurretBoard::TakeBytes(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Settle();
        Take(bytes[i]);
    }
}

void TurretBoard::Take(uint8_t byte) {
    if (!powered_.load()) return;
    // The exchange clears the flag as it reads it, so the parser is reset once per power-up, on
    // the thread that feeds the bytes.
    if (restarted_.exchange(false)) ResetParsing();
    if (mode_.load() == Mode::Terminal)
        TakeTerminalByte(byte);
    else
        TakeCommandByte(byte);
}

// ---- command mode --------------------------------------------------------------

void TurretBoard::TakeCommandByte(uint8_t byte) {
    // Every byte in command mode is echoed before it is interpreted, so an answer follows the echo
    // of the byte that caused it.
    Send({byte});
    std::memmove(window_, window_ + 1, sizeof window_ - 1);
    window_[sizeof window_ - 1] = byte;
    // The window slides over the last six bytes whatever the parser is doing, so the sequence also
    // gets through in the middle of a frame or after extra P bytes.
    if (std::memcmp(window_, kResync, sizeof kResync) == 0) {
        std::memset(window_, 0, sizeof window_);
        parse_ = Parse::Idle;
        // A board that refuses the resync still drops the current frame, but neither answers nor
        // counts it.
        if (!refusesResync_.load()) {
            resyncs_.fetch_add(1);
            Send({'Z'});
        }
        return;
    }
    switch (parse_) {
    case Parse::Idle: StartFrame(byte); return;
    case Parse::Args:
        frame_.args.push_back(byte);
        // At least one argument is wanted here, since StartFrame sends commands without arguments
        // straight to the checksum.
        if (frame_.args.size() == argsWanted_) parse_ = Parse::Checksum;
        return;
    case Parse::Checksum: {
        // Code 24 (0x18) with argument 5 needs checksum 0x1D; without arguments the checksum
        // equals the code.
        uint8_t sum = frame_.code;
        for (uint8_t a : frame_.args) sum ^= a;
        parse_ = Parse::Idle;
        // A wrong checksum is refused before Rejects is asked, so it does not use up one of the
        // planned rejections.
        if (sum != byte || Rejects()) {
            rejected_.fetch_add(1);
            Send({kReject});
            return;
        }
        FrameComplete();
        return;
    }
    case Parse::Confirm:
        // Anything but the confirmation abandons the frame and may begin the next.
        if (byte == kAccept) {
            parse_ = Parse::Idle;
            Confirmed();
        } else {
            // The state goes back to idle first because StartFrame leaves it alone when the byte
            // is no command.
            parse_ = Parse::Idle;
            StartFrame(byte);
        }
        return;
    case Parse::QueryRepeat:
        parse_ = Parse::Idle;
        if (byte == frame_.code)
            AnswerQuery(byte);
        else
            StartFrame(byte);
        return;
    }
}

void TurretBoard::StartFrame(uint8_t byte) {
    frame_ = Received{byte, {}};
    if (is_query(byte)) {
        parse_ = Parse::QueryRepeat;
        return;
    }
    // The width setting is read once per frame and decides whether code 38 takes two or three
    // argument bytes.
    const int count = argument_count(byte, wideOffsets_.load());
    if (count < 0) return;  // line noise: nothing to frame
    argsWanted_ = static_cast<std::size_t>(count);
    parse_ = count == 0 ? Parse::Checksum : Parse::Args;
}

void TurretBoard::FrameComplete() {
    // The command has not run yet: it waits for the host to send the accept byte back.
    Send({kAccept});
    parse_ = Parse::Confirm;
}

void TurretBoard::Confirmed() {
    const Received command = frame_;
    // The order matters to observers: once a command shows up in the log or the host sees the
    // final accept, its effect on the board's state is already in place.
    Execute(command);
    {
        std::lock_guard guard(lock_);
        commands_.push_back(command);
    }
    if (command.code == kLeave) mode_ = Mode::Terminal;
    Send({kAccept});
    // The menu comes after the accept byte, so the host reads its answer before any terminal text.
    if (command.code == kLeave) ShowMenu();
}

bool TurretBoard::Rejects() {
    // A positive value refuses that many frames or queries and counts down, a negative one refuses
    // without end, and 0 refuses none.
    int left = reject_.load();
    if (left == 0) return false;
    if (left > 0) reject_.store(left - 1);
    return true;
}

void TurretBoard::AnswerQuery(uint8_t code) {
    if (Rejects()) {
        rejected_.fetch_add(1);
        Send({kReject});
        return;
    }
    std::vector<uint8_t> reply = sealed(code, QueryReply(code));
    if (corrupt_.load() > 0) {
        corrupt_.fetch_sub(1);
        // Only the checksum byte is changed, so it can no longer match the reply's body.
        reply.back() ^= 0x5A;
    }
    queries_.fetch_add(1);
    Send(reply);
}

std::vector<uint8_t> TurretBoard::QueryReply(uint8_t code) const {
    switch (code) {
    // Words go out low byte first: firmware 0x1208 is sent as 08 12.
    case 1: return {static_cast<uint8_t>(firmware_.load() & 0xFF), static_cast<uint8_t>(firmware_.load() >> 8)};
    case 2: {
        const uint32_t word = StatusWord();
        const uint16_t extra = StatusExtra();
        return {static_cast<uint8_t>(word),       static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
                static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(extra),     static_cast<uint8_t>(extra >> 8)};
    }
    case 4: return {static_cast<uint8_t>(configWord_.load() & 0xFF), static_cast<uint8_t>(configWord_.load() >> 8)};
    case 6: return {static_cast<uint8_t>(CarouselPosition())};
    default: return {};
    }
}

// ---- what the commands do --------------------------------------------------------

void TurretBoard::Move(Part part, bool far, int ms) {
    commanded_[part] = far;
    // A part already resting at the wanted end does not move, so it never reports itself busy. A
    // part still in motion gets the full time again, in either direction. The caller holds the
    // lock.
    if (far_[part] == far && !moving_[part]) return;
    moving_[part] = true;
    due_[part] = Clock::now() + std::chrono::milliseconds(ms);
}

void TurretBoard::Settle() {
    std::lock_guard guard(lock_);
    const auto now = Clock::now();
    for (int p = 0; p < kParts; ++p) {
        // The commanded end becomes the real one only here, so a status taken before the next
        // Settle still shows the part moving.
        if (!moving_[p] || now < due_[p]) continue;
        moving_[p] = false;
        far_[p] = commanded_[p];
        // Until the move ends, the carousel reports the index it left.
        if (p == kCarousel) carousel_ = carouselTarget_;
    }
}

void TurretBoard::Execute(const Received& c) {
    std::lock_guard guard(lock_);
    const int t = moveMs_.load();
    // Unlike Move, this runs for the full time even when the carousel is already at the index.
    auto carousel_to = [&](int index) {
        carouselTarget_ = index;
        commanded_[kCarousel] = true;
        moving_[kCarousel] = true;
        due_[kCarousel] = Clock::now() + std::chrono::milliseconds(t);
    };
    const int arg = c.args.empty() ? 0 : c.args[0];
    switch (c.code) {
    case 7: options_ = static_cast<uint8_t>(arg); break;
    case 12:
    // In the pairs 12 to 19 the odd code drives the part to its far end and the even one back.
    case 13: Move(kPlatter, c.code == 13, t); break;
    case 14:
    case 15: Move(kChanger, c.code == 15, t); break;
    case 16:
    case 17: Move(kFork, c.code == 17, t); break;
    case 18:
    case 19: Move(kDrawbar, c.code == 19, t / 2); break;
    case 21: carousel_to(0); break;
    // Declares the current position to be index 0 at once, while code 21 takes a timed move to get
    // there.
    case 22: carousel_ = carouselTarget_ = 0; break;
    // Adding 19 modulo 20 is one step back without going negative: 5 becomes 4 and 0 becomes 19.
    case 23: carousel_to((carousel_ + (arg ? 1 : 19)) % 20); break;
    case 24: carousel_to(arg); break;
    case 25:
    case 26:  // the station's holder under the spindle
        // Stations count from 1 and indexes from 0, so station 1 is index 0; an argument of 0 goes
        // there too.
        carousel_to(arg > 0 ? arg - 1 : 0);
        // Twice the time makes a changer that has to move arrive after the carousel.
        Move(kChanger, true, 2 * t);
        break;
    case 27:  // the fork takes the tool, the drawbar lets it go
        Move(kFork, true, t);
        Move(kDrawbar, true, t);
        // The spindle counts as empty as soon as the command runs, not when the moves end.
        spindleEmpty_ = true;
        break;
    case 28:  // the platter lifts the holder's tool into the spindle
        Move(kPlatter, false, t);
        spindleEmpty_ = false;
        break;
    case 29:
        Move(kFork, false, t);
        Move(kPlatter, false, t);
        break;
    case 40: Move(kPlatter, true, t); break;
    case 39:  // abort: every part stays where it is
        for (int p = 0; p < kParts; ++p) {
            moving_[p] = false;
            // Taking back the commanded end makes the status agree with the last end the part
            // settled at.
            commanded_[p] = far_[p];
        }
        break;
    default: break;  // settings the board keeps
    }
}

uint32_t TurretBoard::StatusWord() const {
    std::lock_guard guard(lock_);
    uint32_t word = 0;
    // These low bits show what was commanded and change at once; the sensor bits follow only when
    // the move ends.
    for (int p = kPlatter; p <= kDrawbar; ++p)
        if (commanded_[p]) word |= 1u << p;
    auto sensors = [&](Part p, int nearBit, int farBit) {
        // A part between its ends touches neither sensor, so both bits stay clear. With every part
        // at rest at its near end and a tool in the spindle the word is 0x00150000.
        if (moving_[p]) return;
        word |= 1u << (far_[p] ? farBit : nearBit);
    };
    sensors(kPlatter, 16, 17);
    sensors(kChanger, 18, 19);
    sensors(kFork, 20, 21);
    if (spindleEmpty_) word |= 1u << 23;
    return word;
}

uint16_t TurretBoard::StatusExtra() const {
    std::lock_guard guard(lock_);
    // One moving part is enough to clear the ready bit, and the carousel counts too, though it has
    // no sensor bits in the status word.
    for (bool m : moving_)
        if (m) return 0;
    return 2;  // ready
}

int TurretBoard::CarouselPosition() const {
    std::lock_guard guard(lock_);
    return carousel_;
}

std::vector<TurretBoard::Received> TurretBoard::Commands() const {
    std::lock_guard guard(lock_);
    // The caller gets a copy, which stays valid while the board thread logs more commands.
    return commands_;
}

void TurretBoard::ClearCommands() {
    std::lock_guard guard(lock_);
    commands_.clear();
}

std::string TurretBoard::TakeTerminalText() {
    std::lock_guard guard(lock_);
    std::string text;
    // The swap empties the buffer under the same lock, so no text is lost or handed out twice.
    text.swap(terminalText_);
    return text;
}

bool TurretBoard::WaitForTerminalText(const std::string& part, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard guard(lock_);
            // Text already collected matches immediately and is not removed; to wait for new
            // output, call TakeTerminalText first. The lock is released before the sleep so that
            // SendText can add to the buffer.
            if (terminalText_.find(part) != std::string::npos) return true;
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool TurretBoard::WaitForCommands(std::size_t count, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The count covers everything logged since the last ClearCommands, not just commands that
    // arrive during the wait.
    while (Commands().size() < count) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---- terminal mode -------------------------------------------------------------------
// Keys are not echoed: the terminal shows what the operator typed.

void TurretBoard::ShowMenu() {
    char title[64];
    // Both halves are printed in decimal, so firmware 0x1208 appears as 18.08.
    std::snprintf(title, sizeof title, "Turret Controller  Firmware %d.%02d", firmware_.load() >> 8,
                  firmware_.load() & 0xFF);
    if (subMenu_) {
        SendText("\f\rServo Parameters\r\n  (carousel gains as set)\r\n  X - Back to Manual Operation\r\n> ");
        return;
    }
    SendText(std::string(1, static_cast<char>(kFormFeed)) + title +
             "\r\n\r\nManual Operation\r\n"
             "  1 - Platter Up       2 - Platter Down\r\n"
             "  3 - Changer In       4 - Changer Out\r\n"
             "  5 - Fork Down        6 - Fork Up\r\n"
             "  7 - Clamp Drawbar    8 - Unclamp Drawbar\r\n"
             "  9 - Servo Parameters S - Status\r\n> ");
}

void TurretBoard::TakeTerminalByte(uint8_t byte) {
    // From the submenu this byte does not switch modes; it gets the bell like any unknown key.
    if (byte == kEnter && !subMenu_) {
        mode_ = Mode::Command;
        // The same byte also opens the first frame, so it is echoed, and its checksum and
        // confirmation are still to come.
        TakeCommandByte(byte);
        return;
    }
    if (byte == '\r') {
        ShowMenu();
        return;
    }
    const char key = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
    if (subMenu_) {
        if (key == 'X') {
            subMenu_ = false;
            ShowMenu();
        } else {
            SendText(std::string(1, static_cast<char>(kBell)));
        }
        return;
    }
    if (key >= '1' && key <= '8') {
        // Keys 1 to 8 map to codes 12 to 19, so 3 runs code 14. They skip the frame protocol and
        // are not added to the command log.
        Execute(Received{static_cast<uint8_t>(12 + (key - '1')), {}});
        SendText("\r\nOK\r\n> ");
    } else if (key == '9') {
        subMenu_ = true;
        ShowMenu();
    } else if (key == 'S') {
        char text[64];
        std::snprintf(text, sizeof text, "\r\nStatus %08X %04X\r\n> ", StatusWord(), StatusExtra());
        SendText(text);
    } else {
        SendText(std::string(1, static_cast<char>(kBell)));
    }
}

}  // namespace hwsim
