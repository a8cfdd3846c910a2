#pragma once
// The networked controller's model: its registers, a queue of motion blocks
// that it executes over time at their feed (on the program's clock, so tests
// move time themselves), the status image it reports, and the firmware image
// it reassembles from chunks. The UDP peer (netctl) and the in-process
// simulation bridge both drive one of these.
//
// Thread-safe: every member takes the model's lock.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "Lib/Pontiro/shared_constants.h"
#include "hwsim/netctl/platter_rig.h"
#include "hwsim/netctl/turret_rig.h"

namespace hwsim {

struct ControllerConfig {
    uint32_t firmware = 30100751;
    uint32_t identity = 0x00420017;  // the identity number: register 255/1 high word, 255/0 low word
    uint16_t identityWord2 = 0x0203;
    uint16_t identityWord3 = 0x0001;
    pontiro::SharedConstants constants = pontiro::default_shared_constants();
};

class ControllerModel {
public:
    static constexpr size_t kQueueCapacity = 64;
    // Rapid moves (feed 0) run at this rate, position units per millisecond.
    static constexpr float kRapidRate = 50.0f;
    static constexpr size_t kAcceptedKept = 1024;
    // Jogs (manual moves of one axis) run at this rate.
    static constexpr double kJogRate = 20.0;
    // An axis homes at this rate when no home speed has been written.
    static constexpr double kHomeRate = 20.0;
    // A search that backs off runs this far past the switch before it stops.
    static constexpr double kHomeOverrun = 2000.0;
    // Backing off to the switch runs at this part of the home speed.
    static constexpr double kBackOffPart = 0.25;
    // Under constant surface speed the spindle turns at most this fast
    // (revolutions per minute) while no limit (register 3/26) is written.
    static constexpr double kSurfaceSpeedLimit = 3000.0;

    explicit ControllerModel(ControllerConfig config = {});

    // Registers: group 0 number 60 is the firmware number, 0/61 whether the
    // last unacknowledged packet is kept (1) or dropped (0), group 255 the
    // identity; group 1 the manual moves: numbers 0-3 a step of axes 1-4 by
    // the value written, 4-7 their jog direction (below 0 negative), 8-11
    // 1 starts a jog in that direction, 0 stops it. A manual move starts
    // only while no block runs. Group 0 numbers 11, 12, 13 and 18 home axes
    // 1-4, 10 all (Z first): the axis reads unhomed (status byte 58) until
    // its homing has ended at its home switch, at position 0. The switch is
    // pressed on the home side of 0: the axis searches it towards its home
    // direction (group 0 numbers 14, 15, 16, 19 for axes 1-4: 1 positive,
    // -1 negative, 0 towards the switch from where the axis stands) at its
    // home speed (group 3 number 102 + 100 x (axis - 1), ten-thousandths of
    // a millimetre per minute; kHomeRate while 0). Home mode (group 0
    // number 117 + 100 x (axis - 1), else the shared 0/17) bit 0x4: the
    // search runs kHomeOverrun past the switch and backs off to it at
    // kBackOffPart of the speed; without it the search stops at the switch.
    // An axis already on its switch only backs off. The spindle: group 1
    // number 13 its direction (1 forward, -1 reverse, 0 stopped), group 3
    // number 31 its speed in revolutions per minute (a block's spindle field
    // sets it too), 3/28 its override in percent (100 until written); under
    // constant surface speed (a block's flag) the block's surface speed at
    // the radius X + 1/15 up to 3/26 (mode word 8/35 bit 3: inches). Any
    // other register holds what was last written (0 at start).
    int32_t read_register(uint16_t group, uint16_t number);
    void write_register(uint16_t group, uint16_t number, int32_t value);
    bool special_command(uint16_t group, uint16_t number, uint32_t value);

    // One datagram of the data channel: a data packet (header and blocks) or
    // a firmware chunk. Returns the reply: the acknowledge toggle, changed
    // when a packet of blocks or a chunk was accepted, and the status. A
    // firmware packet has the length of a data packet of 11 blocks; it is
    // told apart by its chunk number and the chain state it carries, which a
    // block packet matches by chance once in 2^32.
    std::array<uint8_t, 132> data_packet(const uint8_t* packet, size_t length);

    // A tool platter on raw outputs 8-12 and inputs 8-13 (PlatterRig): its
    // inputs follow the outputs the host switches, over time.
    void fit_platter();
    int platter_holder();
    // The fitted platter's drawbar button held down or let go, and the shop
    // air present or failed (PlatterRig inputs 14 and 15).
    void press_drawbar_button(bool down);
    void set_air(bool present);

    // The lathe's turret on the tool register 8/6 (TurretRig): a station
    // written there indexes it, a read answers where it stands.
    void fit_turret();
    int turret_station();
    void jam_turret(bool jammed);

    // Tests and tools.
    void set_inputs(const std::array<uint8_t, 8>& inputs);
    // One raw input (bit 0-63; the host reads bits 0-31) switched by the
    // machine's operator or a sensor, leaving the others as they are.
    bool set_input(int bit, bool on);
    void set_keep_blocks(bool keep);
    // An emergency stop pressed on the machine (mode 4 reported), and the
    // axis state bits (limits, alarms) of status word 32.
    void set_emergency_stop(bool on);
    void set_axis_bits(uint32_t bits);
    // Makes the next `count` block packets look stale: not accepted, toggle unchanged.
    void refuse_packets(int count);
    std::array<int32_t, 4> positions();
    uint8_t homed_axes();  // status byte 58: bit n set while axis n + 1 is homed
    int32_t executing_sequence();
    size_t queued_blocks();
    std::vector<std::array<uint8_t, 80>> accepted_blocks();  // as descrambled, in order
    size_t refused_blocks();
    std::array<uint8_t, 3> outputs();
    std::vector<uint8_t> firmware_image();
    bool expects_scrambled_blocks();

private:
    // An arc in its plane: axes p and q, the centre (absolute), the radius
    // at start and end (they may differ by rounding), the start angle and
    // the signed sweep (negative clockwise).
    struct ArcPath {
        int p = 0, q = 1;
        double centre[2] = {};
        double radiusStart = 0, radiusEnd = 0;
        double angleStart = 0, sweep = 0;
        // Where the path is after `fraction` of it, in the plane's two axes.
        double angle_at(double fraction) const { return angleStart + sweep * fraction; }
        double radius_at(double fraction) const { return radiusStart + (radiusEnd - radiusStart) * fraction; }
    };
    struct Motion {
        std::array<uint8_t, 80> block{};
        std::array<double, 4> delta{};
        double length = 0;
        double rate = 1;
        double done = 0;
        // The override register that scales the rate (3/21 feed, 3/22 rapid);
        // 0 for a homing, which runs at its own rate.
        uint16_t overrideRegister = 0;
        bool arc = false;
        // The feed is per spindle revolution: the path moves at rate x the
        // spindle's speed, and waits while the spindle stands.
        bool perRevolution = false;
        ArcPath path;
    };

    void advance_locked();
    double override_percent_locked() const;
    std::array<uint8_t, 132> reply_locked();
    bool accept_blocks_locked(const uint8_t* blocks, int count);
    bool firmware_chunk_locked(const uint8_t* packet);
    void start_motion_locked(const std::array<uint8_t, 80>& block);
    void channel_command_locked(int32_t command);
    void manual_register_locked(uint16_t number, int32_t value);
    void start_jog_locked(int axis, double distance);
    void home_register_locked(uint16_t number);
    void start_home_locked();
    void start_home_phase_locked();
    double home_rate_locked(int axis);
    void end_motion_locked();
    void start_arc_locked(const uint8_t* block);
    void place_locked(double fraction);
    std::array<double, 4> velocity_locked() const;
    // Position units per millisecond along the path of the motion under way.
    double path_rate_locked() const;
    bool spindle_register(uint16_t group, uint16_t number) const;
    // Revolutions per minute the spindle turns at now; 0 while it stands.
    double spindle_speed_locked() const;
    double surface_spindle_speed_locked() const;

    std::mutex mutex_;
    ControllerConfig config_;
    std::map<uint32_t, int32_t> registers_;
    std::array<uint8_t, 8> inputs_{};
    std::array<uint8_t, 3> outputs_{};
    uint8_t dataToggle_ = 0;
    int refusePackets_ = 0;
    std::vector<uint8_t> lastPacketBlocks_;
    std::deque<std::array<uint8_t, 80>> queue_;
    std::deque<std::array<uint8_t, 80>> accepted_;  // the latest kAcceptedKept
    size_t refusedBlocks_ = 0;
    bool moving_ = false;
    bool jogging_ = false;  // the motion under way is a manual move
    int homingAxis_ = -1;   // the axis the motion under way homes
    std::deque<int> homesPending_;
    struct HomePhase {
        double target;
        double rate;
    };
    std::deque<HomePhase> homePhases_;  // what is left of the homing under way
    uint8_t homedMask_ = 0x2F;          // status byte 58: axes 1-4 and 6 start referenced
    Motion motion_;
    std::array<double, 4> start_{};
    std::array<double, 4> position_{};
    int32_t executing_ = -1;
    uint8_t runAcknowledge_ = 0;  // high nibble of status byte 57
    bool emergencyStop_ = false;
    double spindleCommand_ = 0;    // revolutions per minute, from 3/31 or a block
    bool surfaceSpeedOn_ = false;  // the block under way keeps a constant surface speed
    double surfaceSpeed_ = 0;      // metres per minute, from a block
    uint32_t axisBits_ = 0;
    uint64_t lastTick_ = 0;
    void change_platter(const std::function<void(PlatterRig&)>& change);

    bool turretFitted_ = false;
    TurretRig turret_;
    bool platterFitted_ = false;
    PlatterRig platter_;
    uint16_t nextChunk_ = 1;
    uint32_t chunkState_ = 0;
    std::vector<uint8_t> lastChunk_;
    std::vector<uint8_t> image_;
};

}  // namespace hwsim
