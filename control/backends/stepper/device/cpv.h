#pragma once
// CPV, the stepper card's device object: the stepper API object, the
// settings record, the command queue whose motion entries feed the card's
// 40-command buffer, the 8-entry manual queue used while paused, the input
// and output images by function number, and the status thread that steps
// every 20 ms. Locks in this order: device, queue, then state or input.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "control/backends/shared/device_ring.h"
#include "control/backends/stepper/device/pv_config.h"
#include "control/kernel/core/bitset512.h"
#include "platform/sync/event.h"

struct ControlContext;

namespace pravo {
class IPravo;
}

namespace stepper {

// The per-node storage of one card command.
enum PvItemKind : uint8_t {
    PV_ITEM_FEED = 1,
    PV_ITEM_RAPID = 2,
    PV_ITEM_TURRET_MOVE = 4,  // a turret axis move by end[0]
    PV_ITEM_ATC = 5,
    PV_ITEM_THREAD = 6,
    PV_ITEM_TURRET_SEEK = 7,  // a turret axis move by end[0], or its home search for 0
    PV_ITEM_HOME = 11
};
inline constexpr uint32_t kPvItemNoOverride = 0x1;

struct PVQueueItem {
    uint8_t kind = 0;
    uint32_t command = 0;
    uint32_t flags = 0;
    double feed = 0;           // inch per minute (threading: as the card takes it)
    double end[4] = {};        // by logical axis; a changer item's target in end[0]
    uint8_t axis = 0;          // home item: the axis handed to the card
    int32_t homeNegative = 0;  // home item: direction
    int32_t latched = 0;       // home item: its limit bit was newly latched
};

enum PvEntryType : int32_t { PV_ENTRY_MOTION = 1, PV_ENTRY_LINE = 2, PV_ENTRY_OUTPUT = 11, PV_ENTRY_SPEED = 12 };

// A queue entry keeps its own copy of the item, so a node returned to the
// pool while its command is still on the card leaves nothing dangling.
struct PvEntry {
    int32_t type = 0;
    int32_t sent = 0;
    int32_t done = 0;
    int32_t value = 0;   // line number, output function or rpm
    int32_t second = 0;  // output level
    // A run node waits for this entry and takes its completion. An entry
    // queued outside the run (a spindle speed set from a dialog) gives none,
    // or the node polled next would take it as its own and end early.
    bool awaited = true;
    PVQueueItem item;
};

enum PvRunState : int32_t { PV_FEEDING = 0, PV_PAUSING = 1, PV_HELD = 2, PV_PAUSED = 3 };

enum PvModeFlags : uint32_t {
    PV_MODE_SINGLE_STEP = 0x1,
    PV_MODE_NO_OVERRIDES = 0x2,
    PV_MODE_RUN = 0x4,
    PV_MODE_SPINDLE_100 = 0x10,
    PV_MODE_DOOR_REQUESTED = 0x4000,
};

enum PvFaults : uint32_t {
    PV_FAULT_ESTOP = 0x1,
    PV_FAULT_NEG_LIMIT = 0x2,
    PV_FAULT_POS_LIMIT = 0x4,
    PV_FAULT_DOOR = 0x8,
    PV_FAULT_SPINDLE = 0x40,
    PV_FAULT_OPERATOR = 0x80,
    PV_FAULT_POWER = 0x100,
    PV_FAULT_SPINDLE_LOAD = 0x800,
    PV_FAULT_VISE_AIR = 0x2000,
    PV_FAULT_SPINDLE_HOT = 0x8000,
};

inline constexpr int kPvCardSlots = 40;
inline constexpr int kPvQueueSize = 64;
inline constexpr int kPvManualQueueSize = 8;
inline constexpr int kPvInputHold = 221;

class CPV {
public:
    explicit CPV(ControlContext* ctx);
    virtual ~CPV();
    CPV(const CPV&) = delete;
    CPV& operator=(const CPV&) = delete;

    // true: create and connect the API object; false: configure the card.
    bool Initialize(bool connect);
    bool StartStatusThread();
    // Ends the status thread (also done by the destructor).
    void StopStatusThread();
    // One status step (the status thread's; tests call it on their clock).
    void Step();
    // Set when the status thread caught a failing API call; taken by the poll.
    bool TakeThreadFailure() { return threadFailed_.exchange(false); }

    // Queue.
    bool EnqueueCommand(const PVQueueItem& item);
    bool EnqueueOutput(int n, bool on);
    bool EnqueueLine(int line);
    bool EnqueueSpindleSpeed(int rpm, bool awaited = true);
    bool TakeCompletion();
    void ClearCompletions();
    int PendingCompletions() const { return pending_.load(); }
    int QueueFillPercent() const;
    void ResetQueue();
    int QueueCount() const;

    // Pause, hold, stop.
    int RequestPause(bool hold);
    int RequestResume();
    bool IsPaused() const;
    bool IsSwapped() const { return swapped_.load(); }
    int State() const { return state_.load(); }
    bool ResumeRequested() const { return resumeRequested_.load(); }
    void EnterManualQueue();
    void LeaveManualQueue();
    void SetHold(bool on);
    int StopMotion();
    int Abort(bool estop);

    void SetModeFlags(uint32_t flags);
    void SetModeBit(uint32_t bit, bool on);
    uint32_t ModeFlags() const { return mode_.load(); }

    // Spindle and overrides.
    int SetSpindleSpeed(int rpm);
    void SetSpindleOverride(double factor);
    void SetFeedOverride(double factor);
    void SetJogOverride(double factor);
    double SpindleOverride() const { return spindleOverride_.load(); }
    double FeedOverride() const { return feedOverride_.load(); }
    int SpindleValue() const { return spindleValue_; }
    uint32_t SpeedToValue(int rpm) const;

    // Positions and axes.
    int ReadPositions(double positions[4], uint8_t* changed);
    void SetBacklash(const double distances[4], double feed);
    bool IsHomed();
    void SetHomed(bool on);
    bool IsAtRest();
    void ResetAxisPositions(uint32_t mask);
    // Whether the card's last home search of logical axis `axis` ended
    // without finding its switch within the axis' travel.
    bool HomeSwitchMissed(int axis);
    void SetMovingAxes(uint8_t mask) { movingAxes_ = mask; }
    uint8_t MovingAxes() const { return movingAxes_.load(); }
    int AxisCount() const { return axisCount_; }
    uint8_t CardAxis(int axis) const { return axisMap_[static_cast<std::size_t>(axis & 3)]; }
    uint32_t Options() const { return options_; }

    // Inputs, outputs, interlocks (cpv_io.cpp).
    bool IsFunctionAllowed(int n, bool on) const;
    int SetOutput(int n, bool on);
    int SetAmpsPower(bool on);
    int EnableDrives(bool on);
    int OutputsOff(bool powerOff);
    bool InputOn(int n) const;
    bool OutputOn(int n) const;
    BitSet512 Inputs() const;
    BitSet512 Outputs() const;
    int StartTimer(uint32_t ms, int n);
    int CancelTimer(int n);
    uint32_t FaultFlags() const { return faults_.load(); }
    void ClearFaults() { faults_ = 0; }
    uint16_t LimitBits() const { return limitBits_.load(); }
    // One input pass and fault check (the first part of a step).
    bool InputPass();
    // Input passes ended so far: a bound on an input waits for a pass that
    // began after it ran out, whatever kept the status thread from running.
    uint64_t InputPasses() const { return inputPasses_.load(); }

    void GetConfig(PVConfig& out) const;
    void SetConfig(const PVConfig& in);
    pravo::IPravo* Api() const { return api_.get(); }
    ControlContext* Context() const { return ctx_; }

private:
    using Ring = DeviceRing<PvEntry>;

    bool Connect();
    bool ConfigureCard();
    void LoadSpeedMap();
    pravo::IPravo& Card() const;
    void StatusThreadBody();
    void StepLocked();

    // Queue internals (queue lock held).
    bool Push(const PvEntry& entry);
    void CompleteUpTo(uint32_t id);
    void Feed();
    int NextUnsent();
    void Send(PvEntry& entry);
    void SendItem(const PVQueueItem& item);
    void RetireOldest();
    void RetireDone();
    void RetireAll();
    void RunNonMotion();
    bool MotionOnCard() const { return capacity_ - freeSlots_ > 0; }
    void EnterRunMode();
    void LeaveRunMode();
    void HaltAfterStop();
    void SendSpindleValue(int value);
    void ApplySpindle(double factor);

    // Input internals (cpv_io.cpp).
    bool EvaluateCode(int32_t code, int function);
    void DeriveInputs();
    bool CheckFaults();
    void RaiseFault(uint32_t flag);
    void ServeTimers();
    void ReleaseLimitLatches();
    void SetInputLocked(int n, bool on);

    ControlContext* ctx_;
    std::thread thread_;
    platform::Event stopThread_;
    std::atomic<bool> threadFailed_{false};
    std::atomic<uint64_t> inputPasses_{0};
    PVConfig config_;
    mutable std::recursive_mutex deviceLock_;
    mutable std::recursive_mutex inputLock_;
    mutable std::recursive_mutex queueLock_;
    mutable std::recursive_mutex stateLock_;
    std::unique_ptr<Ring> queue_;
    std::unique_ptr<Ring> manual_;
    std::atomic<bool> swapped_{false};
    std::atomic<int> state_{PV_FEEDING};
    std::atomic<bool> pauseRequested_{false}, stepPausePending_{false}, holdRequested_{false}, resumeRequested_{false},
        completionWithheld_{false};
    std::vector<std::pair<uint32_t, uint32_t>> speedMap_;
    bool hasCurrent_ = false;
    std::atomic<int> pending_{0};
    bool held_ = false;
    BitSet512 previousOutputs_, changedOutputs_, previousInputs_, changedInputs_;
    std::atomic<uint16_t> limitBits_{0};
    uint64_t rawInputs_ = 0;
    uint16_t homingLatches_ = 0, limitLatches_ = 0;
    std::atomic<uint32_t> faults_{0};
    int freeSlots_ = kPvCardSlots;
    int capacity_ = kPvCardSlots;
    std::atomic<double> spindleOverride_{1.0}, feedOverride_{1.0}, jogOverride_{1.0};
    uint64_t drivesOnTime_ = 0;
    std::atomic<uint8_t> movingAxes_{0};
    int spindleSpeed_ = 0xFFFF;
    int spindleValue_ = 0xFFFF;
    int64_t loadDeadline_ = -1;
    struct Timer {
        int input = 0;
        uint64_t due = 0;
    };
    std::array<Timer, 4> timers_{};
    std::atomic<uint32_t> mode_{0};
    uint32_t options_ = 0;
    std::array<uint8_t, 4> axisMap_{0, 1, 2, 3};
    int axisCount_ = 3;
    std::array<double, 8> lastCardPositions_{};
    BitSet512 outputs_;
    BitSet512 inputs_;
    std::shared_ptr<pravo::IPravo> api_;
};

}  // namespace stepper
