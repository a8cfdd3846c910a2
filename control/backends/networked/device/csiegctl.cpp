// Construction, connection and configuration, the enqueue operations,
// overrides, positions, jogging and homing of the networked device.
#include "control/backends/networked/device/csiegctl.h"

#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

// Open is given a callback, and this one drops whatever it is told.
void notify_nothing(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace

// ctx may be null: the methods here test it before use and fall back to defaults or answer no.
CSiegCtl::CSiegCtl(ControlContext* ctx) : ctx_(ctx) {}

// The worker is stopped before the locks are taken, so it cannot be left waiting for one of them.
// The locks follow the order used in EnqueueEndMarker, queue first and then download; the reverse
// order could deadlock.
CSiegCtl::~CSiegCtl() {
    StopWorker();
    std::lock_guard queue(queueLock_);
    std::lock_guard download(downloadLock_);
    DropQueueFiles();
}

// Brings the broker up in a fixed order: bind, initialize, reset, open, PLC, loaded. Apart from
// the PLC writes, a failing step ends the attempt, and the rings are created only after all of
// them, so Push keeps returning false until then.
bool CSiegCtl::ConnectBroker(const SCConnection& c) {
    const int a3 = c.simulation ? 0 : c.address3;
    const int a4 = c.simulation ? 1 : c.address4;
    // Made before Bind, so wrapper_ is set even when connecting fails; its operations then return
    // false because no library is loaded.
    wrapper_ = std::make_unique<SiegWrapper>(broker_, config_.capabilityFlags);
    if (broker_.Bind(c.brokerLibrary, c.libraryFolder) != 0) return false;
    if (broker_.Initialize(c.simulation ? "Pontiro_Emluator.dll" : "Pontiro.dll") != 0) return false;
    if (const int32_t status = broker_.Reset(a3, a4); status != 0) {
        platform::log_printf(platform::LOG_ERROR, "Reset Failed with error %d", status);
        return false;
    }
    if (broker_.Open(notify_nothing) != 0) return false;
    // A missing PLC path is logged but does not stop the connection. The path is written before
    // the item that follows it.
    if (!c.plcPath.empty()) {
        broker_.WriteString({0, 20, 0, 0}, c.plcPath);
        broker_.WriteBoolean({0, 19, 0, 0}, true);
    } else {
        platform::log_message(platform::LOG_ERROR, "Error locating PLC file");
    }
    int32_t status = broker_.Loaded();
    // Written only if Loaded returned 0; either failure ends the connection attempt.
    if (status == 0) status = broker_.WriteBoolean({0, 2, 0, 0}, true);
    if (status != 0) return false;
    SettingsService& s = app_settings();
    {
        SettingSectionScope section("SCConfig");
        int map[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        const std::string text = s.GetSettingString("AxisMap", "0 1 2 3 4 5 6 7");
        // Entries that cannot be parsed keep their identity value: "1 0" gives 1, 0, 2, 3.
        std::sscanf(text.c_str(), "%d %d %d %d", &map[0], &map[1], &map[2], &map[3]);
        // The mask keeps each entry within 0 to 3, so it can index the four-element device arrays:
        // 5 becomes 1.
        for (int i = 0; i < 4; ++i) axisMap_[i] = static_cast<uint8_t>(map[i] & 3);
    }
    // The SCConfig scope ended with its block, so the settings below are read from the default
    // section.
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    options_ = static_cast<uint32_t>(s.GetSettingLong("Options", 0));
    // The queue size falls back step by step: QueueBufferSize, else MoveBufferSize, else the size
    // of the node pool. The outcome is sanitized before a ring is made from it.
    const long pool = s.GetSettingLong("MoveBufferSize", node_pool_size());
    const int size = sanitize_queue_size(s.GetSettingLong("QueueBufferSize", pool));
    // Push and the other queue operations read queue_ under this lock, so the new rings and their
    // capacity appear to them together.
    std::lock_guard queue(queueLock_);
    queue_ = std::make_unique<Ring>(size);
    manual_ = std::make_unique<Ring>(8);
    capacity_ = size;
    ResetQueue();
    return true;
}

bool CSiegCtl::ConfigureController() {
    if (!wrapper_) return false;
    wrapper_->ClearOffsets(config_.defaultAccel, config_.maxAccel);
    for (int axis = 0; axis < config_.axisCount && axis < 4; ++axis) {
        const int device = axisMap_[axis];
        AxisSetup setup;
        // Only the size is taken here; a negative value tells ConfigureAxis that the axis is
        // inverted.
        setup.resolution = std::abs(config_.stepsPerRev[axis]);
        const double spu = config_.stepsPerUnit[axis];
        if (spu != 0 && config_.stepsPerRev[device] / spu < 0) setup.resolution = -setup.resolution;
        if (ctx_ && axis < ctx_->axisCount) setup.homeNegative = ctx_->axes[axis].homeNegative != 0;
        setup.homeSpeed = ctx_ ? ctx_->homeFeedIn1 : 0;
        setup.homeMode = config_.homeMode[axis];
        setup.softLimits = config_.hardwareSoftLimits != 0;
        wrapper_->ConfigureAxis(device, setup);
    }
    LoadValueMap();
    {
        std::lock_guard queue(queueLock_);
        capacity_ = queue_ ? queue_->capacity : 0;
        // All slots count as free again, so QueueFillPercent starts from 0.
        freeSlots_ = capacity_;
    }
    {
        std::lock_guard input(inputLock_);
        inputs_.Set(220, true);
        StartTimer(250, 118);
    }
    // Called after the block above has released inputLock_, which LoadTimedInputs takes itself.
    LoadTimedInputs();
    Abort(false);
    return true;
}

void CSiegCtl::LoadValueMap() {
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    valueMap_ = read_map_entries();
}

void CSiegCtl::LoadTimedInputs() {
    // The timers are loaded before the lock is taken, so readers of the inputs wait only for the
    // move.
    InputTimerList timers = load_input_timers();
    std::lock_guard input(inputLock_);
    timedInputs_ = std::move(timers);
}

size_t CSiegCtl::TimedInputCount() {
    std::lock_guard input(inputLock_);
    return timedInputs_.size();
}

// Returns false when there is no ring yet or the ring refuses the entry; the wish for an end
// marker is then kept.
bool CSiegCtl::Push(const SCQueueEntry& entry) {
    std::lock_guard queue(queueLock_);
    if (!queue_ || !queue_->Push(entry)) return false;
    // More came: the run thread was not idle after all.
    endMarkerWanted_ = false;
    return true;
}

bool CSiegCtl::EnqueueCommand(SCQueueItem* item) {
    SCQueueEntry e;
    e.type = SC_ENTRY_ITEM;
    e.item = item;
    return Push(e);
}

bool CSiegCtl::EnqueueOutput(int n, bool on, bool hasFunction) {
    SCQueueEntry e;
    // The entry type tells whether the output has a function; value holds its number and second
    // its state, 1 for on.
    e.type = hasFunction ? SC_ENTRY_FUNCTION_OUTPUT : SC_ENTRY_OUTPUT;
    e.value = n;
    e.second = on ? 1 : 0;
    return Push(e);
}

bool CSiegCtl::EnqueueLine(int line) {
    SCQueueEntry e;
    e.type = SC_ENTRY_LINE;
    e.value = line;
    return Push(e);
}

bool CSiegCtl::EnqueueSpindleSpeed(int rpm) {
    SCQueueEntry e;
    e.type = SC_ENTRY_SPINDLE_SPEED;
    e.value = rpm;
    return Push(e);
}

// False does not always mean that nothing will happen: while a file is active the marker is only
// noted in endMarkerWanted_.
bool CSiegCtl::EnqueueEndMarker() {
    std::lock_guard queue(queueLock_);
    std::lock_guard download(downloadLock_);
    if (active_) {
        // The run thread says it is idle only once: were that forgotten, the
        // lines written behind the running file would never be handed over.
        endMarkerWanted_ = true;
        return false;
    }
    return AppendEndMarker();
}

// A barrier: the lines written before it are handed over.
bool CSiegCtl::AppendEndMarker() {
    // An empty queue has nothing to hand over, and a marker right behind another would close an
    // empty stretch.
    if (!queue_ || queue_->count == 0) return false;
    if (queue_->At(queue_->count - 1).type == SC_ENTRY_END) return false;
    SCQueueEntry e;
    e.type = SC_ENTRY_END;
    // Goes to the ring directly because the caller already holds queueLock_, and the Push above
    // would also clear endMarkerWanted_.
    return queue_->Push(e);
}

// Each true consumes one completion, so the caller gets exactly one answer for each that was
// counted.
bool CSiegCtl::TakeCompletion() {
    std::lock_guard queue(queueLock_);
    if (pendingCompletions_ <= 0) return false;
    --pendingCompletions_;
    return true;
}

int CSiegCtl::QueueFillPercent() {
    std::lock_guard queue(queueLock_);
    // With a capacity of 200 and 150 slots free this gives 25, cut to a whole percent. The test
    // avoids a division by zero before a queue exists.
    return capacity_ > 0 ? (capacity_ - freeSlots_) * 100 / capacity_ : 0;
}

bool CSiegCtl::SetSpindleSpeed(int rpm) {
    // An unchanged speed is not sent again and counts as success.
    if (rpm == spindleSpeed_) return true;
    spindleSpeed_ = rpm;
    return wrapper_ && wrapper_->SetSpindleSpeed(rpm);
}

void CSiegCtl::SetSpindleOverride(double f) {
    spindleOverride_ = f;
    // While the spindle is locked the controller gets 1.0, but the requested factor stays stored
    // in spindleOverride_.
    if (wrapper_) wrapper_->SetSpindleSpeedOverride((mode_ & SC_MODE_SPINDLE_LOCKED) ? 1.0 : f);
}

void CSiegCtl::SetFeedOverride(double f) {
    feedOverride_ = f;
    SendCombinedOverride();
}

void CSiegCtl::SetJogOverride(double f) {
    jogOverride_ = f;
    SendCombinedOverride();
}

bool CSiegCtl::OverridesApply() const {
    return !(mode_ & SC_MODE_NO_OVERRIDES) && !(ctx_ && ctx_->HasRunFlags(0x4000000u));
}

void CSiegCtl::SendCombinedOverride() {
    // When overrides do not apply nothing is sent; the stored factors remain and RestoreOverride
    // can send them later.
    if (!wrapper_ || !OverridesApply()) return;
    // The two factors multiply: a jog override of 0.5 and a feed override of 1.5 give 75 percent.
    // Fractions are cut off.
    const int percent = static_cast<int>(jogOverride_.load() * feedOverride_.load() * 100);
    wrapper_->SetOverrides(percent, ctx_ && ctx_->HasRunFlags(0x200000u));
}

// The end of a hold gives the controller its override back: the knobs' when
// they apply, else the full programmed rate (the hold's 0 must not stay).
void CSiegCtl::RestoreOverride() {
    if (OverridesApply())
        SendCombinedOverride();
    else if (wrapper_)
        wrapper_->SetOverrides(100, true);
}

void CSiegCtl::EnableHandWheel(bool on) {
    if (wrapper_) wrapper_->EnableHandWheel(on, ctx_ && ctx_->metric.load() != 0);
}

// Asks for device axes and returns program axes: if axis 0 is mapped to device 1, positions[0]
// comes from device[1] and a move sets bit 0 of changed. A change is measured against the last
// successful call, whoever made it. On failure changed is 0 and positions stays untouched.
bool CSiegCtl::ReadPositions(double positions[4], uint8_t& changed) {
    changed = 0;
    if (!wrapper_) return false;
    uint8_t mask = 0;
    for (int axis = 0; axis < config_.axisCount && axis < 4; ++axis) mask |= static_cast<uint8_t>(1u << axisMap_[axis]);
    double device[4] = {};
    if (!wrapper_->GetPosition(mask, device)) return false;
    // Guards lastRead_ alone and is taken after the broker read, so it is not held while the
    // controller is asked.
    std::lock_guard guard(readLock_);
    for (int axis = 0; axis < config_.axisCount && axis < 4; ++axis) {
        const int d = axisMap_[axis];
        positions[axis] = device[d];
        if (device[d] != lastRead_[d]) changed |= static_cast<uint8_t>(1u << axis);
        lastRead_[d] = device[d];
    }
    return true;
}

// The array works in both directions: a value of zero or more is written to the controller, while
// a negative one, such as -1, asks for the controller's value and is replaced by it. The small
// tolerance lets a rounded zero count as zero.
void CSiegCtl::SetBacklash(double values[4]) {
    if (!wrapper_) return;
    for (int axis = 0; axis < config_.axisCount && axis < 4; ++axis) {
        if (values[axis] >= -1e-6)
            wrapper_->SetBacklash(axisMap_[axis], values[axis]);
        else
            wrapper_->GetBacklash(axisMap_[axis], values[axis]);
    }
}

bool CSiegCtl::IsHomed() {
    if (!wrapper_ || !ctx_) return false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t axis = ctx_->homeOrder[i];
        // An entry with the top bit set ends the homing order; the axes before it have to be
        // homed.
        if (axis & 0x80) break;
        if (axis < ctx_->axisCount && !wrapper_->IsAxisHomed(axisMap_[axis & 3])) return false;
    }
    return true;
}

bool CSiegCtl::IsAtRest() {
    if (!wrapper_ || !wrapper_->CheckMoving()) return false;
    std::lock_guard queue(queueLock_);
    // Resting axes are not enough while streaming: items still queued will move them again. Other
    // entries, such as outputs or line numbers, do not count as motion.
    if (state_ != SC_STREAMING || !queue_) return true;
    for (int i = 0; i < queue_->count; ++i) {
        if (queue_->At(i).type == SC_ENTRY_ITEM) return false;
    }
    return true;
}

// Takes program axes and passes on device axes, with the length and the direction apart: -2.5 on
// an axis mapped to device 1 becomes length 2.5 with bit 1 set in both masks.
bool CSiegCtl::Jog(uint8_t mask, const double distances[4], double feed) {
    if (!wrapper_) return false;
    int axes[4], count = 0;
    double lengths[4];
    uint8_t device = 0, negative = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (!(mask & (1u << axis))) continue;
        const int d = axisMap_[axis];
        device |= static_cast<uint8_t>(1u << d);
        double distance = distances[axis];
        if (distance < 0) {
            negative |= static_cast<uint8_t>(1u << d);
            distance = -distance;
        }
        // A distance equal to the full stroke of the axis, within 1e-6, is sent as 0.
        if (ctx_ && axis < ctx_->axisCount && std::fabs(distance - ctx_->axes[axis].stroke) <= 1e-6) distance = 0;
        axes[count] = d;
        lengths[count++] = distance;
    }
    // The lengths and the feed must be in the controller before an axis starts. jogging_ is set
    // only when every axis has been started.
    if (!wrapper_->SetJogParameters(count, axes, lengths, feed) || !wrapper_->JogAxis(device, negative)) return false;
    jogging_ = device;
    return true;
}

}  // namespace networked
