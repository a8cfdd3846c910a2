#pragma once
// The link to the networked controller: one instance holds every piece of
// link state (the library's exports use one process-wide instance).
//
// Commands go over the command channel as one persistent 10-byte packet and
// are matched by their sequence echo (new protocol) or a changed toggle byte
// (old protocol); blocks and status go over the data channel; firmware
// chunks and the identity read share both. Replies are taken only from the
// configured controller address and port: anything else is dropped as if it
// had not come.
//
// Threads: command operations must not overlap each other; the data
// exchange runs on one other thread. The counters and settings they share
// are atomics, and the caller's connected byte and consumer index are
// written atomically.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "Lib/Pontiro/block_scrambler.h"
#include "Lib/Pontiro/bridge_settings.h"
#include "Lib/Pontiro/link_settings.h"
#include "Lib/Pontiro/wire.h"
#include "platform/net/udp_socket.h"

namespace pontiro {

class Bridge {
public:
    explicit Bridge(BridgeSettings settings = load_bridge_settings());
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Sockets and commands.
    int32_t open(uint8_t* connected);
    void close();
    void connect();
    void ping();
    bool write_register(uint32_t group, uint32_t number, int32_t value);
    bool read_register(uint32_t group, uint32_t number, int32_t* out);

    // Blocks and status.
    int8_t pack(const uint8_t* ring, int32_t producer, int32_t* consumer);
    void exchange(uint8_t* status);
    uint8_t set_header(const uint8_t* header);

    // Firmware and identity.
    int32_t load_image(const char* path, uint32_t* trailingWord);
    int32_t send_chunk();
    uint8_t read_identity(uint32_t* id, uint16_t* word2, uint16_t* word3);
    int32_t special_command();

    // For tests and tools.
    ProtocolMode protocol_mode() const { return link_.mode.load(); }
    bool scrambling() const { return scrambling_.load(); }
    uint32_t error_count() const { return link_.errors.load(); }
    uint32_t sequence() const { return link_.sequence.load(); }
    platform::Ipv4Endpoint command_peer() const { return {controller_address(), commandPort_}; }
    platform::Ipv4Endpoint data_peer() const { return {controller_address(), dataPort_}; }
    platform::Ipv4Endpoint command_local() const { return commandSocket_.local_endpoint(); }
    platform::Ipv4Endpoint data_local() const { return dataSocket_.local_endpoint(); }
    const uint8_t* command_packet() const { return commandPacket_; }
    const uint8_t* data_packet() const { return dataPacket_; }
    // Time the close waits between shutting the sockets down and closing
    // them (on the program's clock, so tests do not wait).
    static constexpr uint32_t kCloseWaitMs = 300;

private:
    struct Firmware;

    uint32_t controller_address() const { return settings_.controller_address(link_.a.load(), link_.b.load()); }
    void set_connected(uint8_t value);
    uint8_t connected() const;

    // Command channel.
    long wait_command_reply();
    bool send_command(int tries, bool anyReply, int& sends);
    void begin_command(Command command);
    bool run_exchange();
    bool command_exchange(Command command, uint32_t group, uint32_t number);
    bool command_exchange_value(Command command, uint32_t group, uint32_t number, uint32_t value);
    bool read_remote(uint32_t group, uint32_t number, int32_t& value);
    bool probe(uint8_t sequence, uint16_t operand, uint32_t value, int& sends);
    void read_keep_blocks();
    void read_firmware_number();

    // Firmware.
    void end_download();

    // Data channel.
    long wait_data_reply();
    void fail_exchange();
    void take_reply(uint8_t* status);
    uint8_t toggle_to_expect() const { return lastDataReply_[0] == 0 ? 1 : 0; }

    BridgeSettings settings_;
    platform::UdpSocket commandSocket_;
    platform::UdpSocket dataSocket_;
    bool socketsStarted_ = false;
    LinkSettings link_;
    uint16_t commandPort_ = 0, dataPort_ = 0;
    std::atomic<uint8_t*> connected_{nullptr};
    std::atomic<bool> scrambling_{true};
    int lastExchangeSends_ = 0;
    uint8_t lastCommandReply_[kCommandReplySize] = {};
    uint8_t commandPacket_[kCommandPacketSize] = {};

    uint8_t dataPacket_[kDataPacketCapacity] = {};
    uint8_t lastDataReply_[kDataReplySize] = {};
    uint8_t expectedToggle_ = 0;
    int32_t consecutiveFailures_ = 0;
    RandomSource random_;
    KeyChain keyChain_;

    std::atomic<uint16_t> chunkNumber_{0};  // 0 = no firmware download in progress
    std::unique_ptr<Firmware> firmware_;
};

}  // namespace pontiro
