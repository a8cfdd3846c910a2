#include "hwsim/netctl/controller_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Lib/Pontiro/block_scrambler.h"
#include "Lib/Pontiro/chunk_scrambler.h"
#include "Lib/Pontiro/wire.h"
#include "platform/time/clock.h"

namespace hwsim {

namespace {

constexpr uint16_t kRegisterChannelCommand = 50;
constexpr uint16_t kManualGroup = 1;
constexpr uint16_t kToolGroup = 8, kToolRegister = 6;  // the lathe turret's station
// Group 0: home all axes, then axes 1-4.
constexpr uint16_t kHomeAllRegister = 10;
constexpr uint16_t kHomeRegisters[4] = {11, 12, 13, 18};
constexpr uint16_t kHomeDirectionRegisters[4] = {14, 15, 16, 19};
constexpr uint16_t kSharedHomeMode = 17, kHomeModeBase = 117;  // + 100 per axis
constexpr uint16_t kSpeedGroup = 3, kHomeSpeedBase = 102;      // + 100 per axis
constexpr int32_t kBackOffMode = 0x4;
// Group 3: the feed and rapid overrides in percent (100 until written).
constexpr uint16_t kOverrideGroup = 3, kFeedOverrideRegister = 21, kRapidOverrideRegister = 22;
constexpr double kTenThousandthsPerMinuteToPerMs = 1.0 / 60000.0;
constexpr uint16_t kStepRegisters = 0, kJogDirectionRegisters = 4, kJogStartRegisters = 8;
// A jog runs until it is stopped; this is far beyond any axis' travel.
constexpr double kContinuousJog = 1e9;
// The spindle: direction 1/13, speed 3/31 (revolutions per minute) and
// override 3/28 (percent), as the broker's spindle items write them.
constexpr uint16_t kSpindleDirectionGroup = 1, kSpindleDirectionNumber = 13;
constexpr uint16_t kSpindleSpeedGroup = 3, kSpindleSpeedNumber = 31, kSpindleOverrideNumber = 28;
// Block flags (byte 5) and the spindle field.
constexpr uint8_t kFlagSurfaceSpeed = 0x04, kFlagPerRevolution = 0x08, kFlagSpindleAxis = 0x10;
constexpr size_t kBlockSpindle = 74;
// Constant surface speed: the X zero of the work (1/15, position units),
// the speed limit (3/26, revolutions per minute; kSurfaceSpeedLimit while
// 0) and the inch flag of the mode word (8/35 bit 3). The speed follows X,
// so a motion under it advances in slices of this many milliseconds.
constexpr uint16_t kWorkZeroGroup = 1, kWorkZeroNumber = 15;
constexpr uint16_t kSpeedLimitNumber = 26;
constexpr uint16_t kModeWordGroup = 8, kModeWordNumber = 35;
constexpr int32_t kInchFlag = 0x8;
constexpr double kSurfaceSpeedSliceMs = 10;
constexpr double kMmPerInch = 25.4;
// Status byte 60: axes 1-4 enabled, the spindle turning and its direction.
constexpr uint8_t kAxesEnabled = 0x0F, kSpindleTurning = 0x40, kSpindleReverse = 0x80;

using pontiro::get16;
using pontiro::get32;

uint32_t register_key(uint16_t group, uint16_t number) { return (uint32_t{group} << 16) | number; }

int32_t field(const uint8_t* block, size_t offset) { return static_cast<int32_t>(get32(block + offset)); }

float float_field(const uint8_t* block, size_t offset) {
    float value;
    std::memcpy(&value, block + offset, 4);
    return value;
}

void put_float(uint8_t* p, float value) { std::memcpy(p, &value, 4); }

// Block codes whose axis fields carry counts, not moves.
bool moves_axes(uint8_t code) { return code != 8 && code != 12; }
bool is_arc(uint8_t code) { return code == 2 || code == 3; }

}  // namespace

ControllerModel::ControllerModel(ControllerConfig config) : config_(std::move(config)) {
    registers_[register_key(0, pontiro::kRegisterKeepBlocks)] = 1;
    lastTick_ = platform::now_ms();
}

int32_t ControllerModel::read_register(uint16_t group, uint16_t number) {
    std::lock_guard lock(mutex_);
    if (group == 0 && number == pontiro::kRegisterFirmware) return static_cast<int32_t>(config_.firmware);
    // The mode register stays in emergency stop while the button is pressed.
    if (group == 0 && number == 0 && emergencyStop_) return 4;
    if (group == pontiro::kIdentityGroup) {
        const uint16_t low[4] = {static_cast<uint16_t>(config_.identity), static_cast<uint16_t>(config_.identity >> 16),
                                 config_.identityWord2, config_.identityWord3};
        for (int i = 0; i < 4; ++i)
            if (number == pontiro::kIdentityRegisters[i])
                return static_cast<int32_t>((uint32_t{config_.constants.identityWords[i]} << 16) | low[i]);
    }
    if (turretFitted_ && group == kToolGroup && number == kToolRegister) {
        turret_.update(platform::now_ms());
        return turret_.station();
    }
    auto found = registers_.find(register_key(group, number));
    return found == registers_.end() ? 0 : found->second;
}

void ControllerModel::write_register(uint16_t group, uint16_t number, int32_t value) {
    std::lock_guard lock(mutex_);
    // The path has moved at the old spindle speed until now.
    if (spindle_register(group, number)) advance_locked();
    registers_[register_key(group, number)] = value;
    if (group == kSpindleSpeedGroup && number == kSpindleSpeedNumber) spindleCommand_ = value;
    // Another firmware, as if the controller had been flashed with it.
    if (group == 0 && number == pontiro::kRegisterFirmware) config_.firmware = static_cast<uint32_t>(value);
    if (group == 0 && number == kRegisterChannelCommand) channel_command_locked(value);
    if (group == kManualGroup) manual_register_locked(number, value);
    if (group == 0 && value != 0) home_register_locked(number);
    if (turretFitted_ && group == kToolGroup && number == kToolRegister) turret_.index_to(value, platform::now_ms());
}

// A homing request queues the axes; each axis reads unhomed from the
// request until its motion to the home switch ends.
void ControllerModel::home_register_locked(uint16_t number) {
    std::vector<int> axes;
    if (number == kHomeAllRegister) axes = {2, 0, 1, 3};
    for (int axis = 0; axis < 4; ++axis)
        if (number == kHomeRegisters[axis]) axes = {axis};
    if (axes.empty() || emergencyStop_) return;
    advance_locked();
    if (moving_ && jogging_) moving_ = jogging_ = false;
    for (int axis : axes) {
        homedMask_ &= static_cast<uint8_t>(~(1u << axis));
        if (axis != homingAxis_ && std::find(homesPending_.begin(), homesPending_.end(), axis) == homesPending_.end())
            homesPending_.push_back(axis);
    }
    advance_locked();
}

double ControllerModel::home_rate_locked(int axis) {
    const int32_t speed = registers_[register_key(kSpeedGroup, static_cast<uint16_t>(kHomeSpeedBase + 100 * axis))];
    return speed > 0 ? speed * kTenThousandthsPerMinuteToPerMs : kHomeRate;
}

// The phases of one axis's homing: the search towards the switch (past it
// when the mode backs off) and the back-off to it.
void ControllerModel::start_home_locked() {
    const int axis = homesPending_.front();
    homesPending_.pop_front();
    const double at = position_[static_cast<size_t>(axis)];
    const int32_t direction = registers_[register_key(0, kHomeDirectionRegisters[axis])];
    const double side = direction == 1 ? 1.0 : direction == -1 ? -1.0 : (at > 0 ? -1.0 : 1.0);
    int32_t mode = registers_[register_key(0, static_cast<uint16_t>(kHomeModeBase + 100 * axis))];
    if (mode == 0) mode = registers_[register_key(0, kSharedHomeMode)];
    const bool backOff = (mode & kBackOffMode) != 0;
    const double rate = home_rate_locked(axis);
    homePhases_.clear();
    const bool onSwitch = at * side > 0;
    if (!onSwitch) homePhases_.push_back({backOff ? side * kHomeOverrun : 0.0, rate});
    if (backOff || onSwitch) homePhases_.push_back({0.0, backOff ? rate * kBackOffPart : rate});
    homingAxis_ = axis;
    start_home_phase_locked();
}

void ControllerModel::start_home_phase_locked() {
    const HomePhase phase = homePhases_.front();
    homePhases_.pop_front();
    const auto axis = static_cast<size_t>(homingAxis_);
    motion_ = Motion{};
    motion_.delta[axis] = phase.target - position_[axis];
    motion_.length = std::fabs(motion_.delta[axis]);
    motion_.rate = phase.rate;
    start_ = position_;
    moving_ = true;
    jogging_ = false;
}

void ControllerModel::end_motion_locked() {
    moving_ = false;
    if (homingAxis_ >= 0 && !homePhases_.empty()) {
        start_home_phase_locked();
        return;
    }
    if (homingAxis_ >= 0) homedMask_ |= static_cast<uint8_t>(1u << homingAxis_);
    homingAxis_ = -1;
}

void ControllerModel::manual_register_locked(uint16_t number, int32_t value) {
    advance_locked();
    if (number < kStepRegisters + 4) {
        if (value != 0) start_jog_locked(number, value);
        return;
    }
    if (number < kJogStartRegisters || number >= kJogStartRegisters + 4) return;
    const int axis = number - kJogStartRegisters;
    if (value != 0) {
        const int32_t direction =
            registers_[register_key(kManualGroup, static_cast<uint16_t>(kJogDirectionRegisters + axis))];
        start_jog_locked(axis, direction < 0 ? -kContinuousJog : kContinuousJog);
    } else if (moving_ && jogging_ && motion_.delta[axis] != 0) {
        // Stopped where the jog has got to.
        moving_ = false;
        jogging_ = false;
    }
}

void ControllerModel::start_jog_locked(int axis, double distance) {
    if (moving_ || !queue_.empty() || emergencyStop_) return;
    motion_ = Motion{};
    motion_.delta[axis] = distance;
    motion_.length = std::fabs(distance);
    motion_.rate = kJogRate;
    start_ = position_;
    moving_ = true;
    jogging_ = true;
}

// Register 0/50: 1 starts the program (acknowledged in status byte 57),
// 2 stops it, 3 resets the channel: blocks dropped, block 0 reported.
void ControllerModel::channel_command_locked(int32_t command) {
    switch (command) {
    case 1: runAcknowledge_ = 1; break;
    case 2: runAcknowledge_ = 0; break;
    case 3:
        advance_locked();
        queue_.clear();
        moving_ = false;
        homingAxis_ = -1;
        homesPending_.clear();
        homePhases_.clear();
        executing_ = 0;
        runAcknowledge_ = 0;
        break;
    default: break;
    }
}

void ControllerModel::set_emergency_stop(bool on) {
    std::lock_guard lock(mutex_);
    if (on) advance_locked();
    emergencyStop_ = on;
    if (on) {
        // The spindle stops and stays stopped once the button is released.
        registers_[register_key(kSpindleDirectionGroup, kSpindleDirectionNumber)] = 0;
        queue_.clear();
        moving_ = false;
        homingAxis_ = -1;
        homesPending_.clear();
        homePhases_.clear();
    }
}

void ControllerModel::set_axis_bits(uint32_t bits) {
    std::lock_guard lock(mutex_);
    axisBits_ = bits;
}

bool ControllerModel::special_command(uint16_t group, uint16_t number, uint32_t value) {
    std::lock_guard lock(mutex_);
    const auto& c = config_.constants;
    return group == c.specialGroup && number == c.specialNumber && value == c.specialValue;
}

bool ControllerModel::expects_scrambled_blocks() {
    std::lock_guard lock(mutex_);
    return !(config_.firmware >= pontiro::kPlainBlocksFirst && config_.firmware <= pontiro::kPlainBlocksLast);
}

std::array<uint8_t, 132> ControllerModel::data_packet(const uint8_t* packet, size_t length) {
    std::lock_guard lock(mutex_);
    advance_locked();
    if (length == pontiro::kFirmwarePacketSize && firmware_chunk_locked(packet)) return reply_locked();
    if (length >= pontiro::kDataHeaderSize) {
        outputs_ = {packet[0], packet[1], packet[3]};
        const int count = static_cast<int8_t>(packet[2]);
        const size_t slots = (length - pontiro::kDataHeaderSize) / pontiro::kBlockSize;
        if (count > 0 && static_cast<size_t>(count) <= slots)
            accept_blocks_locked(packet + pontiro::kDataHeaderSize, count);
    }
    advance_locked();
    return reply_locked();
}

// A packet is taken whole or not at all; a packet sent again because our
// acknowledgement was lost is recognised and not executed twice.
bool ControllerModel::accept_blocks_locked(const uint8_t* blocks, int count) {
    const size_t bytes = static_cast<size_t>(count) * pontiro::kBlockSize;
    if (lastPacketBlocks_.size() == bytes && std::equal(blocks, blocks + bytes, lastPacketBlocks_.begin())) return true;
    if (refusePackets_ > 0) {
        --refusePackets_;
        return false;
    }
    if (queue_.size() + static_cast<size_t>(count) > kQueueCapacity) return false;
    const bool scrambled =
        !(config_.firmware >= pontiro::kPlainBlocksFirst && config_.firmware <= pontiro::kPlainBlocksLast);
    std::vector<std::array<uint8_t, 80>> taken(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::memcpy(taken[i].data(), blocks + i * pontiro::kBlockSize, pontiro::kBlockSize);
        if (scrambled && !pontiro::descramble_block(taken[i].data(), config_.constants)) {
            refusedBlocks_ += static_cast<size_t>(count);
            return false;
        }
    }
    for (const auto& block : taken) {
        queue_.push_back(block);
        accepted_.push_back(block);
        if (accepted_.size() > kAcceptedKept) accepted_.pop_front();
    }
    lastPacketBlocks_.assign(blocks, blocks + bytes);
    dataToggle_ ^= 1;
    return true;
}

// True when `packet` is a firmware chunk: the next one, the first one (a new
// download), or the last one again because our acknowledgement was lost.
bool ControllerModel::firmware_chunk_locked(const uint8_t* packet) {
    const size_t length = pontiro::kFirmwarePacketSize;
    if (lastChunk_.size() == length && std::equal(packet, packet + length, lastChunk_.begin())) return true;
    const uint16_t chunk = get16(packet);
    const uint16_t n = get16(packet + 2);
    if (n == 0 || n > pontiro::kChunkCapacity || (chunk != 1 && chunk != nextChunk_)) return false;
    std::vector<uint8_t> data(packet + 8, packet + 8 + n);
    const uint32_t from = chunk == 1 ? 0 : chunkState_;
    const uint32_t after = pontiro::descramble_chunk(data.data(), n, from, config_.constants);
    if (after != get32(packet + 4)) return false;
    if (refusePackets_ > 0) {
        --refusePackets_;
        return true;
    }
    if (chunk == 1) image_.clear();
    image_.insert(image_.end(), data.begin(), data.end());
    chunkState_ = after;
    nextChunk_ = static_cast<uint16_t>(chunk + 1);
    lastChunk_.assign(packet, packet + length);
    dataToggle_ ^= 1;
    return true;
}

void ControllerModel::start_motion_locked(const std::array<uint8_t, 80>& block) {
    motion_ = Motion{};
    jogging_ = false;
    homingAxis_ = -1;
    homePhases_.clear();
    motion_.block = block;
    const uint8_t* b = block.data();
    const uint8_t code = b[4];
    executing_ = field(b, 0);
    if (moves_axes(code)) {
        if (is_arc(code)) {
            start_arc_locked(b);
        } else {
            for (int axis = 0; axis < 3; ++axis) motion_.delta[axis] = field(b, 8 + 4 * axis);
        }
        motion_.delta[3] = field(b, 40);
    }
    double chord = 0;
    for (double d : motion_.delta) chord += d * d;
    chord = std::sqrt(chord);
    const int32_t given = field(b, 20);
    motion_.length = moves_axes(code) && given > 0 ? std::max<double>(given, chord) : chord;
    const float feed = float_field(b, 36);
    const bool fed = std::isfinite(feed) && feed > 0;
    motion_.rate = fed ? feed : kRapidRate;
    // Rapids keep their rate whatever the feed mode; a feed per revolution
    // is position units per millisecond for each revolution per minute.
    const uint8_t flags = b[5];
    motion_.perRevolution = fed && code != 0 && moves_axes(code) && (flags & kFlagPerRevolution) != 0;
    // Under constant surface speed the field is a surface speed, not a
    // spindle speed; with bit 4 it is the spindle axis's move.
    const int32_t speed = field(b, kBlockSpindle);
    if (!(flags & kFlagSpindleAxis)) {
        surfaceSpeedOn_ = (flags & kFlagSurfaceSpeed) != 0;
        if (speed > 0) (surfaceSpeedOn_ ? surfaceSpeed_ : spindleCommand_) = speed;
    }
    motion_.overrideRegister = moves_axes(code) ? (fed ? kFeedOverrideRegister : kRapidOverrideRegister) : 0;
    start_ = position_;
    moving_ = true;
}

// Arcs carry their plane in the flags (0 XY, 1 ZX, 2 YZ), and start and end
// relative to the centre in the plane's two axes; the third axis moves
// along (a helix). Code 2 turns clockwise in the plane.
void ControllerModel::start_arc_locked(const uint8_t* b) {
    constexpr int kPlanes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const int plane = std::min(b[5] & 3, 2);
    ArcPath& path = motion_.path;
    path.p = kPlanes[plane][0];
    path.q = kPlanes[plane][1];
    const int axes[2] = {path.p, path.q};
    double start[2], end[2];
    for (int axis = 0; axis < 3; ++axis) motion_.delta[axis] = field(b, 8 + 4 * axis);
    for (int k = 0; k < 2; ++k) {
        start[k] = field(b, 8 + 4 * axes[k]);
        end[k] = field(b, 52 + 4 * axes[k]);
        motion_.delta[axes[k]] = end[k] - start[k];
        path.centre[k] = position_[axes[k]] - start[k];
    }
    path.radiusStart = std::hypot(start[0], start[1]);
    path.radiusEnd = std::hypot(end[0], end[1]);
    path.angleStart = std::atan2(start[1], start[0]);
    const double twoPi = 2 * std::acos(-1.0);
    double sweep = std::atan2(end[1], end[0]) - path.angleStart;
    const bool clockwise = b[4] == 2;
    // Start and end at one point: a full circle.
    if (clockwise) {
        while (sweep >= 0) sweep -= twoPi;
    } else {
        while (sweep <= 0) sweep += twoPi;
    }
    path.sweep = sweep;
    motion_.arc = true;
}

// Puts the axes where the motion under way is after `fraction` of it.
void ControllerModel::place_locked(double fraction) {
    for (int axis = 0; axis < 4; ++axis) position_[axis] = start_[axis] + motion_.delta[axis] * fraction;
    if (!motion_.arc) return;
    const ArcPath& path = motion_.path;
    const double angle = path.angle_at(fraction), radius = path.radius_at(fraction);
    position_[path.p] = path.centre[0] + radius * std::cos(angle);
    position_[path.q] = path.centre[1] + radius * std::sin(angle);
}

bool ControllerModel::spindle_register(uint16_t group, uint16_t number) const {
    return (group == kSpindleDirectionGroup && number == kSpindleDirectionNumber) ||
           (group == kSpindleSpeedGroup && (number == kSpindleSpeedNumber || number == kSpindleOverrideNumber));
}

double ControllerModel::spindle_speed_locked() const {
    auto direction = registers_.find(register_key(kSpindleDirectionGroup, kSpindleDirectionNumber));
    if (emergencyStop_ || direction == registers_.end() || direction->second == 0) return 0;
    auto override = registers_.find(register_key(kSpindleSpeedGroup, kSpindleOverrideNumber));
    const double percent = override == registers_.end() ? 100.0 : std::max(override->second, 0);
    const double commanded = surfaceSpeedOn_ ? surface_spindle_speed_locked() : spindleCommand_;
    return std::max(commanded, 0.0) * percent / 100.0;
}

// Revolutions per minute that cut the surface speed (metres per minute) at
// the tool's radius, X from the work's zero, up to the speed limit.
double ControllerModel::surface_spindle_speed_locked() const {
    const auto value = [this](uint16_t group, uint16_t number) {
        auto found = registers_.find(register_key(group, number));
        return found == registers_.end() ? 0 : found->second;
    };
    const int32_t written = value(kSpindleSpeedGroup, kSpeedLimitNumber);
    const double limit = written > 0 ? written : kSurfaceSpeedLimit;
    const double units = (value(kModeWordGroup, kModeWordNumber) & kInchFlag) ? kMmPerInch : 1.0;
    const double radiusMm = std::fabs(position_[0] + value(kWorkZeroGroup, kWorkZeroNumber)) / 10000.0 * units;
    const double perRadius = surfaceSpeed_ * 1000.0 / (2 * std::acos(-1.0));
    return radiusMm * limit <= perRadius ? limit : perRadius / radiusMm;
}

double ControllerModel::path_rate_locked() const {
    const double rate = motion_.perRevolution ? motion_.rate * spindle_speed_locked() : motion_.rate;
    return rate * override_percent_locked() / 100.0;
}

// Axis velocities in position units per millisecond: along the path.
std::array<double, 4> ControllerModel::velocity_locked() const {
    std::array<double, 4> velocity{};
    if (!moving_ || motion_.length <= 0) return velocity;
    const double perFraction = path_rate_locked() / motion_.length;
    for (int axis = 0; axis < 4; ++axis) velocity[axis] = motion_.delta[axis] * perFraction;
    if (motion_.arc) {
        const ArcPath& path = motion_.path;
        const double fraction = motion_.done / motion_.length;
        const double angle = path.angle_at(fraction), radius = path.radius_at(fraction);
        const double dRadius = path.radiusEnd - path.radiusStart;
        velocity[path.p] = (dRadius * std::cos(angle) - radius * path.sweep * std::sin(angle)) * perFraction;
        velocity[path.q] = (dRadius * std::sin(angle) + radius * path.sweep * std::cos(angle)) * perFraction;
    }
    return velocity;
}

void ControllerModel::fit_turret() {
    std::lock_guard lock(mutex_);
    turretFitted_ = true;
}

void ControllerModel::jam_turret(bool jammed) {
    std::lock_guard lock(mutex_);
    turret_.update(platform::now_ms());
    turret_.jam(jammed);
}

int ControllerModel::turret_station() {
    std::lock_guard lock(mutex_);
    turret_.update(platform::now_ms());
    return turret_.station();
}

void ControllerModel::fit_platter() {
    std::lock_guard lock(mutex_);
    platterFitted_ = true;
    platter_.update(platform::now_ms(), outputs_, inputs_);
}

void ControllerModel::press_drawbar_button(bool down) {
    change_platter([down](PlatterRig& rig) { rig.press_button(down); });
}

void ControllerModel::set_air(bool present) {
    change_platter([present](PlatterRig& rig) { rig.set_air(present); });
}

// The change shows on the platter's inputs at once, as on the machine.
void ControllerModel::change_platter(const std::function<void(PlatterRig&)>& change) {
    std::lock_guard lock(mutex_);
    advance_locked();
    change(platter_);
    if (platterFitted_) platter_.update(platform::now_ms(), outputs_, inputs_);
}

int ControllerModel::platter_holder() {
    std::lock_guard lock(mutex_);
    advance_locked();
    return platter_.holder();
}

double ControllerModel::override_percent_locked() const {
    if (motion_.overrideRegister == 0) return 100.0;
    const auto it = registers_.find(register_key(kOverrideGroup, motion_.overrideRegister));
    return it == registers_.end() ? 100.0 : std::max(0, it->second);
}

void ControllerModel::advance_locked() {
    const uint64_t now = platform::now_ms();
    if (platterFitted_) platter_.update(now, outputs_, inputs_);
    double left = static_cast<double>(now - lastTick_);
    lastTick_ = now;
    for (;;) {
        if (!moving_) {
            if (!homesPending_.empty()) {
                start_home_locked();
            } else {
                if (queue_.empty()) return;
                start_motion_locked(queue_.front());
                queue_.pop_front();
            }
        }
        // A motion fed per revolution waits while the spindle stands; the
        // override scales the rate, and at 0 (a feed hold) the axes stand.
        const double rate = path_rate_locked();
        const double remaining = motion_.length - motion_.done;
        const double slice = motion_.perRevolution && surfaceSpeedOn_ ? std::min(left, kSurfaceSpeedSliceMs) : left;
        if (remaining <= 0 || (rate > 0 && remaining / rate <= slice)) {
            if (remaining > 0) left -= remaining / rate;
            // Exactly at the end point, whatever the path.
            for (int axis = 0; axis < 4; ++axis) position_[axis] = start_[axis] + motion_.delta[axis];
            end_motion_locked();
            continue;
        }
        if (left <= 0 || rate <= 0) return;
        motion_.done += rate * slice;
        place_locked(motion_.length > 0 ? motion_.done / motion_.length : 1);
        left -= slice;
        if (left <= 0) return;
    }
}

std::array<uint8_t, 132> ControllerModel::reply_locked() {
    advance_locked();
    std::array<uint8_t, 132> reply{};
    reply[0] = dataToggle_;
    uint8_t* status = reply.data() + 4;
    for (int axis = 0; axis < 4; ++axis)
        pontiro::put32(status + 4 * axis, static_cast<uint32_t>(static_cast<int32_t>(std::lround(position_[axis]))));
    put_float(status + 20, moving_ ? static_cast<float>(path_rate_locked()) : 0.0f);
    std::copy(inputs_.begin(), inputs_.end(), status + 24);
    pontiro::put32(status + 36, static_cast<uint32_t>(executing_));
    auto mode = registers_.find(register_key(0, 0));
    status[56] = mode == registers_.end() ? 0 : static_cast<uint8_t>(mode->second);
    if (emergencyStop_) status[56] = 4;
    pontiro::put32(status + 32, axisBits_);
    // A start is answered once "start taken, not ready", then once "running".
    status[57] = static_cast<uint8_t>((runAcknowledge_ == 1 ? 0 : 1) | (runAcknowledge_ << 4));
    runAcknowledge_ = runAcknowledge_ == 1 ? 2 : 0;
    status[59] = 1;           // byte 57 bit 0 is valid
    status[58] = homedMask_;  // referenced: the homing request bits are stored inverted
    const double spindle = spindle_speed_locked();
    status[60] = kAxesEnabled;
    if (spindle > 0) {
        const auto direction = registers_.find(register_key(kSpindleDirectionGroup, kSpindleDirectionNumber));
        status[60] |= static_cast<uint8_t>(kSpindleTurning | (direction->second < 0 ? kSpindleReverse : 0));
    }
    put_float(status + 80, static_cast<float>(spindle));
    const std::array<double, 4> velocity = velocity_locked();
    for (int axis = 0; axis < 4; ++axis) put_float(status + 64 + 4 * axis, static_cast<float>(velocity[axis]));
    return reply;
}

void ControllerModel::set_inputs(const std::array<uint8_t, 8>& inputs) {
    std::lock_guard lock(mutex_);
    inputs_ = inputs;
}

bool ControllerModel::set_input(int bit, bool on) {
    if (bit < 0 || bit >= 64) return false;
    std::lock_guard lock(mutex_);
    const auto mask = static_cast<uint8_t>(1u << (bit % 8));
    inputs_[bit / 8] = static_cast<uint8_t>(on ? inputs_[bit / 8] | mask : inputs_[bit / 8] & ~mask);
    return true;
}

void ControllerModel::set_keep_blocks(bool keep) { write_register(0, pontiro::kRegisterKeepBlocks, keep ? 1 : 0); }

void ControllerModel::refuse_packets(int count) {
    std::lock_guard lock(mutex_);
    refusePackets_ = count;
}

std::array<int32_t, 4> ControllerModel::positions() {
    std::lock_guard lock(mutex_);
    advance_locked();
    std::array<int32_t, 4> result{};
    for (int axis = 0; axis < 4; ++axis) result[axis] = static_cast<int32_t>(std::lround(position_[axis]));
    return result;
}

uint8_t ControllerModel::homed_axes() {
    std::lock_guard lock(mutex_);
    advance_locked();
    return homedMask_;
}

int32_t ControllerModel::executing_sequence() {
    std::lock_guard lock(mutex_);
    advance_locked();
    return executing_;
}

size_t ControllerModel::queued_blocks() {
    std::lock_guard lock(mutex_);
    advance_locked();
    return queue_.size() + (moving_ ? 1 : 0);
}

std::vector<std::array<uint8_t, 80>> ControllerModel::accepted_blocks() {
    std::lock_guard lock(mutex_);
    return {accepted_.begin(), accepted_.end()};
}

size_t ControllerModel::refused_blocks() {
    std::lock_guard lock(mutex_);
    return refusedBlocks_;
}

std::array<uint8_t, 3> ControllerModel::outputs() {
    std::lock_guard lock(mutex_);
    return outputs_;
}

std::vector<uint8_t> ControllerModel::firmware_image() {
    std::lock_guard lock(mutex_);
    return image_;
}

}  // namespace hwsim
