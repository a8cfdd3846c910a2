/*
 * Runs a simulated motion card behind two Unix sockets and a dual-port image. Starting it claims
 * the endpoints, prepares the image and then launches four threads: driver clients, control
 * requests, image service and heartbeat. Each driver client gets a thread of its own, while
 * control requests are answered one at a time. Stopping reverses this: wake the accepts, join the
 * threads, then close and remove the endpoints. Console bytes pass through a ring in card memory
 * under the mutex.
 */
#include "hwsim/nextmove/card.h"

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "control/nextmove/wire/device_codes.h"
#include "control/nextmove/wire/frame.h"
#include "control/nextmove/wire/runtime_folder.h"
#include "platform/time/clock.h"

namespace nmcard {

using nextmove::Bytes;
using nextmove::WordReader;
using nextmove::WordWriter;

namespace {

int listen_unix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so a length equal to the array is refused too.
    if (path.size() >= sizeof(address.sun_path)) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    // The old socket file is removed first because bind fails on a path that exists, even when
    // nobody listens there.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when a card already listens on the socket: a second one would take
// its endpoints over and leave its clients talking to nobody.
bool card_answers(const std::string& path) {
    const int fd = nextmove::connect_unix(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Only a peer of the same user may drive the card.
bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    // A failed credentials query counts as a stranger, so the connection is refused.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

NextMoveCard::NextMoveCard(CardOptions options) : options_(options), memory_(image_, options.pci) {}

NextMoveCard::~NextMoveCard() { stop(); }

std::string NextMoveCard::device_name() const {
    char name[32];
    // PCI cards are numbered in decimal, others in hexadecimal: number 10 gives NextMovePCI10 or
    // NextMoveA.
    if (options_.pci)
        std::snprintf(name, sizeof(name), "\\\\.\\NextMovePCI%d", options_.number);
    else
        std::snprintf(name, sizeof(name), "\\\\.\\NextMove%X", options_.number);
    return name;
}

bool NextMoveCard::start() {
    const std::string name = device_name();
    auto socket = nextmove::device_socket_path(name);
    auto control = nextmove::device_control_path(name);
    auto image = nextmove::device_image_path(name);
    if (!socket || !control || !image) {
        error_ = "no private runtime folder for the card's endpoints";
        return false;
    }
    if (card_answers(socket->string()) || card_answers(control->string())) {
        error_ = "a card already runs as " + name + " (" + socket->string() + ")";
        return false;
    }
    // The paths are stored only after the check for a running card. stop() unlinks whatever is
    // stored, so storing them earlier would let this refused start delete the other card's
    // endpoints.
    socket_path_ = socket->string();
    control_path_ = control->string();
    image_path_ = image->string();
    if (!image_.create(*image)) {
        error_ = "cannot create the dual-port image " + image_path_;
        return false;
    }
    driver_fd_ = listen_unix(socket_path_);
    control_fd_ = listen_unix(control_path_);
    if (driver_fd_ < 0 || control_fd_ < 0) {
        error_ = "cannot listen on " + socket_path_;
        stop();
        return false;
    }
    // Both words are set before any of the card's threads runs.
    memory_.set_word(memory_.last_address(), 0);  // boot loader ready
    memory_.set_value(1019, 1);
    running_ = true;
    threads_.emplace_back([this] { serve_driver(); });
    threads_.emplace_back([this] { serve_control(); });
    threads_.emplace_back([this] { run_image_service(); });
    threads_.emplace_back([this] { run_heartbeat(); });
    return true;
}

void NextMoveCard::stop() {
    running_ = false;
    // Shutting a listening socket down wakes its accept; it is closed only
    // once the threads that accept on it are gone, so that no thread reads a
    // descriptor being closed (or already reused for another file).
    for (int fd : {driver_fd_, control_fd_})
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    threads_.clear();
    for (int* fd : {&driver_fd_, &control_fd_}) {
        // The -1 lets a second stop(), such as the destructor's, skip descriptors already closed.
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    for (const std::string& path : {socket_path_, control_path_, image_path_}) {
        if (!path.empty()) ::unlink(path.c_str());
    }
    image_.close();
}

void NextMoveCard::serve_driver() {
    std::vector<std::thread> clients;
    std::vector<int> fds;
    while (running_) {
        const int fd = ::accept4(driver_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!same_user(fd)) {
            ::close(fd);
            continue;
        }
        fds.push_back(fd);
        clients.emplace_back([this, fd] { handle_driver_client(fd); });
    }
    // Shutdown ends socket reads the clients are blocked in, so the joins can finish. Closing
    // comes last, so no client thread is left using a number that could be reused.
    for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
    for (auto& client : clients) client.join();
    for (int fd : fds) ::close(fd);
}

void NextMoveCard::serve_control() {
    while (running_) {
        const int fd = ::accept4(control_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        Bytes request;
        if (same_user(fd) && nextmove::receive_frame(fd, request)) {
            const std::string reply = control(std::string(request.begin(), request.end()));
            nextmove::send_frame(fd, Bytes(reply.begin(), reply.end()));
        }
        ::close(fd);
    }
}

void NextMoveCard::log_error(const std::string& text) {
    errors_.push_back(text);
    // The 101st entry pushes out the oldest.
    if (errors_.size() > 100) errors_.erase(errors_.begin());
}

void NextMoveCard::update_time() {
    const int probed = surface_.axis;
    // The position is taken before the motion advances, so touch_surface gets where this step
    // began. A negative axis skips the probing.
    const double before = probed >= 0 ? motion_.axis[probed].position : 0.0;
    motion_.advance(platform::now_ms());
    if (probed >= 0) touch_surface(before);
}

uint16_t NextMoveCard::console_read(uint8_t& byte) {
    std::lock_guard guard(mutex_);
    pump_console();
    const int host = memory_.word(403), card = memory_.word(404);
    // Each index must lie in 0 to 63, or the slot address would leave the ring. Equal indexes mean
    // it is empty.
    if (host >= 64 || card >= 64) return 1061;
    if (host == card) return 1056;
    byte = static_cast<uint8_t>(memory_.word(406 + host));
    // The index moves on only after the byte is taken: at 63 it reads word 469, then wraps to 0.
    memory_.set_word(403, static_cast<uint16_t>((host + 1) % 64));
    pump_console();
    return 0;
}

uint16_t NextMoveCard::console_write(uint8_t byte) {
    std::lock_guard guard(mutex_);
    // Outside the running stage the byte is dropped and the caller gets 1056.
    if (stage_ != Stage::running) return 1056;
    console_char(static_cast<char>(byte));
    return 0;
}

}  // namespace nmcard
