#pragma once
// The networked controller on loopback: a UDP peer at 127.0.a.b that answers
// the bridge's command packets (both protocols) and data packets from a
// ControllerModel, on the ports the bridge derives from a and b. Tests can
// make it lose, delay or forge replies.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "hwsim/netctl/controller_model.h"
#include "platform/net/udp_socket.h"

namespace hwsim {

struct PeerOptions {
    uint32_t address = platform::ipv4(127, 0, 0, 10);
    bool oldProtocol = false;  // replies do not echo the sequence byte
};

enum class Channel { Command, Data };

struct ReceivedDatagram {
    Channel channel;
    std::vector<uint8_t> bytes;
    platform::Ipv4Endpoint from;
    // Datagrams of one wake-up of the receiver were all waiting together:
    // across the two sockets their order of sending cannot be told.
    uint64_t wake = 0;
};

class NetController {
public:
    // The forger's address: 127/8 is all loopback, so it needs no set-up.
    static constexpr uint32_t kForgerAddress = platform::ipv4(127, 0, 0, 99);

    NetController(ControllerModel& model, PeerOptions options = {});
    ~NetController();
    NetController(const NetController&) = delete;
    NetController& operator=(const NetController&) = delete;

    // Binds both channels and starts answering; 0 or the errno value.
    int start();
    void stop();

    uint16_t command_port() const;
    uint16_t data_port() const;

    // Faults: the next `count` replies of a channel are lost, or sent from
    // the forger's address (forged: a matching echo and a made-up value or
    // status) in place of the real one; every reply goes out `ms` late; or
    // nothing is answered at all.
    void drop_replies(Channel channel, int count);
    void forge_replies(Channel channel, int count);
    void delay_replies(int ms);
    void set_silent(bool silent);
    // The next `count` replies of a channel are cut to `length` bytes.
    void shorten_replies(Channel channel, int count, size_t length);

    std::vector<ReceivedDatagram> received();
    void clear_received();

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        Channel channel;
        std::vector<uint8_t> bytes;
        platform::Ipv4Endpoint to;
    };

    void run();
    void receive(Channel channel);
    std::vector<uint8_t> command_reply(const uint8_t* packet, size_t length, bool& answer);
    void queue_reply(Channel channel, std::vector<uint8_t> reply, const platform::Ipv4Endpoint& to);
    void send_due();
    platform::UdpSocket& socket(Channel channel) { return channel == Channel::Command ? command_ : data_; }

    ControllerModel& model_;
    PeerOptions options_;
    platform::UdpSocket command_, data_, forgerCommand_, forgerData_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    uint8_t commandToggle_ = 0;

    std::mutex mutex_;  // guards what follows
    int drop_[2] = {0, 0};
    int forge_[2] = {0, 0};
    int shorten_[2] = {0, 0};
    size_t shortLength_[2] = {0, 0};
    int delayMs_ = 0;
    bool silent_ = false;
    std::vector<ReceivedDatagram> received_;
    uint64_t wake_ = 0;  // the receiving thread's own count
    std::vector<Outgoing> outgoing_;
};

}  // namespace hwsim
