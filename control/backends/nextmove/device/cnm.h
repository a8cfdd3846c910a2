#pragma once
// `CNM`: the one device object of the NextMove back-end. It owns the
// controller library through its `CNMWrapper`, keeps the images of the
// card's inputs and outputs, watches faults, downloads firmware and the
// resident program, configures the card and polls it every 20 ms from its
// own thread. Four recursive locks, outermost first: card, queue, pause,
// input image.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/shared/input_timer.h"
#include "control/backends/nextmove/device/nm_config.h"
#include "control/backends/nextmove/device/nm_motion_message.h"
#include "control/backends/nextmove/device/nm_spindle.h"
#include "control/backends/nextmove/device/queue_ring.h"
#include "control/backends/nextmove/device/tracked_mutex.h"
#include "control/backends/nextmove/nm_wrapper.h"
#include "control/kernel/core/bitset512.h"
#include "platform/sync/event.h"

struct ControlContext;

namespace nextmove {

struct LeadscrewTable;
class NMHostAccess;

// Mode flags.
enum : uint32_t {
    NM_MODE_SINGLE_BLOCK = 0x1,
    NM_MODE_NO_FEED_OVERRIDE = 0x2,
    NM_MODE_RUN = 0x4,
    NM_MODE_NO_SPINDLE_OVERRIDE = 0x10,
    NM_MODE_DUMP_DEBUG = 0x1000,
    NM_MODE_KEEP_DRIVES = 0x2000,
    NM_MODE_DOOR_ALLOWED = 0x4000,
};

// Options bits of [Settings] "Options" and those the device adds.
enum : uint32_t {
    NM_OPT_DAUGHTER_CARD = 0x1000000,
    NM_OPT_AUX_AXIS = 0x2000000,
};

// Fault flags.
enum : uint32_t {
    NM_FAULT_ESTOP = 0x1,
    NM_FAULT_LIMIT = 0x2,
    NM_FAULT_LIMIT_HIGH = 0x4,
    NM_FAULT_DOOR = 0x8,
    NM_FAULT_SPINDLE = 0x40,
    NM_FAULT_STATUS31 = 0x80,
    NM_FAULT_POWER = 0x100,
    NM_FAULT_ENCODER = 0x200,
    NM_FAULT_SHUTDOWN = 0x400,
    NM_FAULT_SPINDLE_LOAD = 0x800,
    NM_FAULT_AMP_ENABLE = 0x1000,
    NM_FAULT_VISE_AIR = 0x2000,
    NM_FAULT_HSS_AIR = 0x4000,
    NM_FAULT_SPINDLE_HOT = 0x8000,
    NM_FAULT_FOLLOWING = 0x10000,  // << logical axis
    NM_FAULT_AXIS_OTHER = 0x1000000,
    NM_FAULT_LINK = 0x2000000,  // the card stopped answering
};

// A card that answers none of the poll cycle's questions for this long is
// taken as gone (the library's own waits on the card end after as long).
inline constexpr uint32_t kCardSilenceMs = 5000;

// The float written at dual-port 816 after a download of ours, and the one
// kept in shared value 98 while the machine is homed.
inline constexpr float kFirmwareDownloadMarker = 4711.5f;
inline constexpr float kHomedMarker = 8128.25f;
inline constexpr int kDprDownloadMarker = 816;
inline constexpr int kSharedHomed = 98;
inline constexpr int kSharedResidentVersion = 99;

// How long a final position reading waits for the axes to come to rest.
inline constexpr uint32_t kInPositionWaitMs = 5000;

class CNM {
public:
    using Hook = std::function<void(CNM&)>;
    using InputHandler = void (*)(CNM&);

    explicit CNM(ControlContext* context);
    ~CNM();
    CNM(const CNM&) = delete;
    CNM& operator=(const CNM&) = delete;

    // ---- phases and configuration ----
    bool Initialize(bool open);
    bool Configure(const NMConfig& config);
    bool StartPollThread();
    bool PollThreadRunning() const { return threadRunning_.load(); }
    uint64_t PollCycles() const { return cycles_.load(); }
    void PollCycle();
    void GetConfig(NMConfig& out) const;
    void SetConfig(const NMConfig& in);
    const NMConfig& Config() const { return config_; }

    // ---- modes and overrides ----
    void SetModeFlag(uint32_t mask, bool on);
    void SetModeFlags(uint32_t flags);
    uint32_t ModeFlags() const { return mode_.load(); }
    void SetFeedOverride(double factor);
    void SetJogFactor(double factor);
    double GetFeedOverride() const { return froFactor_; }
    double GetSpindleOverride() const { return ssoFactor_; }
    int32_t CheckResult(int32_t status) { return status; }
    int32_t CheckResultIfError(int32_t status) { return status ? CheckResult(status) : 0; }

    // ---- inputs, outputs, drives, faults ----
    bool PollInputs();
    bool PollOutputs(bool include_expansion);
    bool SetOutput(int output, bool on);
    void ResetOutputs(bool drives_too);
    bool CanSetOutput(int output, bool on);
    bool ReadInput(int input);
    bool IsCanInputOn(int bit) const;
    void SetAmpsEnabled(bool on);
    bool EnableDrives(bool on, bool forced);
    void CheckAutoAmpsOff();
    bool AreDrivesOn() const { return output_.Test(104); }
    void UnlockDoor();
    void HoldAxisForFault(int axis, int which, bool hold);
    void HoldAxisForHoming(int axis, int which, bool hold);
    void HoldFaultedAxes();
    void ReleaseFaultHolds();
    void SetupCanNodes();
    bool GetFailedCanNodes(std::string& text);
    bool IsStatusBitSet(int bit) const { return status_.Test(bit); }
    bool IsOutputOn(int bit) const { return output_.Test(bit); }
    uint32_t FaultFlags() const { return faults_.load(); }
    void ClearFaults() { faults_ = 0; }
    void SetStatusBit(int bit, bool on);
    void SetInputHandler(InputHandler handler) { inputHandler_ = handler; }
    InputHandler GetInputHandler() const { return inputHandler_; }
    void SetPreInputHook(Hook hook) { preInputHook_ = std::move(hook); }
    const Hook& PreInputHook() const { return preInputHook_; }
    void SetPostOutputHook(Hook hook) { postOutputHook_ = std::move(hook); }
    static void StandardInputHandler(CNM& device);

    // ---- spindle ----
    void SetSpindleSpeed(uint32_t speed);
    void SetSpindleOverride(double factor);
    void SetSpindleOutput(uint32_t value);
    uint32_t SpeedToOutput(uint32_t speed) const;
    // The drive value last given to the spindle.
    uint32_t SpindleOutput() const { return spindleOutput_; }
    void LoadSpeedMap();
    CSpindle* Spindle() const { return spindle_.get(); }
    int SpindleAxis() const { return spindleAxis_; }
    int SpindleCardAxis() const { return spindleCardAxis_; }
    void SetSpindleAxis(int axis, int card_axis) {
        spindleAxis_ = axis;
        spindleCardAxis_ = card_axis;
    }
    // A spindle in position mode is polled as one more card axis, and the
    // spindle output then stays on when the resettable outputs go off.
    void SetSpindleAxisPolled(bool polled);
    void SetResettableOutput(int output, bool resettable) { config_.resetOutputs.Set(output, resettable); }
    // The speed a spindle that reads its own speed shows; true when it changed.
    bool SetDisplayedSpindleSpeed(uint16_t speed) { return displayedSpeed_.exchange(speed) != speed; }
    uint16_t DisplayedSpindleSpeed() const { return displayedSpeed_.load(); }

    // ---- timers ----
    bool StartPulse(uint32_t delay_ms, int bit);
    bool CancelPulse(int bit);
    void FirePulses();
    void LoadInputTimers();
    size_t InputTimerCount() const { return inputTimers_.size(); }

    // ---- firmware, resident program, homing marker, lead-screw tables ----
    bool IsFirmwareReady();
    bool CheckFirmware();
    bool DownloadFirmwareFile();
    // The firmware file of "Application", resolved as the download finds it.
    std::string FirmwareFilePath() const;
    bool CheckFileExists(const std::string& path);
    bool StartSupportApp();
    bool RunResidentProgram(const std::string& path);
    void SetHomed(bool on);
    bool IsHomed() const { return homed_.load() != 0; }
    bool LoadLeadscrewTable(int axis, const LeadscrewTable& table);
    bool FirmwareDownloaded() const { return firmwareDownloaded_ != 0; }
    void SetCompMode(int axis, int mode) {
        if (axis >= 0 && axis < kCardAxes) config_.compMode[axis] = mode;
    }
    uint32_t CompensatedAxes() const { return compensatedAxes_; }

    // ---- host functions and incident file ----
    void AddDetailInfo(const char* text);
    std::string DetailText() const;
    void SetADC(int channel, int value);
    void DumpDebugDetail();

    // ---- what others read ----
    CNMWrapper& Wrapper() { return wrapper_; }
    ControlContext* Context() const { return context_; }
    TrackedRecursiveMutex& CardLock() { return cardLock_; }
    std::recursive_mutex& QueueLock() { return queueLock_; }
    std::recursive_mutex& PauseLock() { return pauseLock_; }
    std::recursive_mutex& InputImageLock() { return inputLock_; }
    BitSet512& StatusImage() { return status_; }
    BitSet512& OutputImage() { return output_; }
    const uint8_t* AxisMap() const { return axisMap_; }
    int CardAxis(int axis) const { return axis >= 0 && axis < kCardAxes ? axisMap_[axis] : axis; }
    int LogicalAxis(int card_axis) const;
    uint32_t Options() const { return options_; }
    int ConfiguredAxes() const { return configuredAxes_; }
    int ErrorInput() const { return errorInput_; }
    uint32_t RawInputs() const { return rawInputs_.load(); }
    int16_t AdcValue(int channel) const { return static_cast<int16_t>(analog_[channel & 7]); }
    bool KeepDrives() const { return (mode_.load() & NM_MODE_KEEP_DRIVES) != 0; }
    bool RunActive() const { return (mode_.load() & NM_MODE_RUN) != 0; }
    double EncoderRange(int axis) const { return encoderRange_[axis & 7]; }
    QueueRing& MainQueue() { return mainQueue_; }

    // ---- move queue, pause and stop (handlers push, the poll cycle sends) ----
    bool QueueMotion(const NMMotionMessage& message);
    bool QueueOutput(int output, bool on, bool flag);
    bool QueueLineMark(int line);
    bool QueueSpindleSpeed(int speed);
    bool QueueSpindleMode(int mode);
    bool QueueSpindleSync(bool on, int value, int card_axis, double offset);
    bool QueueDwell(uint32_t ms);
    bool ConsumeCompletion();
    void ClearPendingCompletions();
    int32_t CompletedCount() const { return completed_.load(); }
    void RequestHold(bool feed_hold);
    void RequestResume();
    void FlushQueue();
    void RestoreQueues();
    void ResetQueue();
    // The queue and the completion count a run starts from, both empty.
    void ResetQueueForRun();
    void Stop(bool immediate);
    void Abort();
    void StopMotion();
    bool IsHeld() const { return queuesSwapped_.load() != 0 || pauseStatus_.load() == 3; }
    bool IsMoving();
    int32_t PauseStatus() const { return pauseStatus_.load(); }
    bool QueuesSwapped() const { return queuesSwapped_.load() != 0; }
    bool ResumePending() const { return resumeFromPOrF_.load() != 0; }
    bool InFeedHold() const { return inFeedHold_.load() != 0; }
    int QueueCount();
    uint16_t LimitWord() const { return limitWord_.load(); }
    void SetAxesInMotion(uint8_t axes) { axesInMotion_ = axes; }
    uint8_t AxesInMotion() const { return axesInMotion_.load(); }
    // ---- positions and probing ----
    void SetPositions(const double values[4]);
    // One logical axis' position on the card.
    void SetAxisPosition(int axis, double value);
    // True once the card has captured a probe position (shared value 1).
    bool IsProbeTriggered();
    uint8_t ReadPositions(double out[4]);
    // One axis' card position for a reading of its own (a reference
    // check): the change tracking of ReadPositions is left alone, so the
    // next position update still stores what changed.
    double ReadAxisPosition(int axis);
    // Waits until the card reports every motion axis in position (idle),
    // at most `timeout_ms`; false, with an error in the log, when it does
    // not. Readings of a final position come after it.
    bool WaitInPosition(uint32_t timeout_ms = kInPositionWaitMs);
    void SetBacklash(const double distances[4]);
    bool ProbeMove(double distance, double feed);
    double ReadAxisValue(int axis, bool clear);
    // Clears the card's capture flag (shared value 1) under the card lock, so
    // that a later IsProbeTriggered answers only for a new capture. The lock
    // is recursive: callers that already hold it may call this too.
    int32_t ClearSharedValue1();
    double ReadVersion(int which);

    // Sets the axis map as read from "AxisMap" and repairs it.
    static void RepairAxisMap(int values[kCardAxes], uint8_t out[kCardAxes]);

private:
    friend struct CNMTestAccess;

    bool OpenCard();
    bool ConfigureCard();
    void ReadAxisMap();
    void ConfigureAxes(const NMConfig& config);
    void ConfigureUnusedAxesAndInputs(const NMConfig& config);
    void ConfigureCompensation();
    void ReadCardInputs();
    void MapInputs();
    bool InputValue(int n, int32_t entry);
    bool DetectFaults();
    void ChangeHold(uint16_t& word, int axis, int which, bool hold);
    bool CheckSystemBlock();
    bool WriteOutputTarget(int output, bool value);
    void SpindleOutputChanged();
    void StatusChanges();
    void PollThreadBody();
    bool SleepUntilDrivesReady(uint32_t delay_ms);
    void RecomputeChanges();
    void ClearPause();
    void EndRun();
    // The steps of the poll cycle that move the queue along.
    bool PushEntry(const NMQueueEntry& entry);
    void ServicePauseRequest();
    void CheckMoveBuffer();
    // Follows whether the card answers; past kCardSilenceMs of silence it
    // raises NM_FAULT_LINK once, until the card answers again.
    void NoteCardAnswer(bool answered);
    void SendPending();
    int FindNextToSend(int& scan);
    bool SendMotion(NMQueueEntry& entry, bool blend);
    bool SendLinear(const NMMotionMessage& m);
    bool SendArc(NMMotionMessage& m, int a0, bool blend);
    bool SendHoming(NMMotionMessage& m);
    bool SendProbe(const NMMotionMessage& m, int a0);
    bool SendSpindleHome(NMMotionMessage& m);
    bool SendSpindleAngle(const NMMotionMessage& m, int a0);
    void SetupMove(int axis, const NMMotionMessage& m, bool blend);
    void RetireCompleted();
    void RetireEntry(const NMQueueEntry& entry);
    void FinishSpindleHome(const NMMotionMessage& m);
    void ProcessEntries();
    bool ProcessAction(NMQueueEntry& entry);
    void UpdatePauseBoundary();
    void ServiceResume();
    void SetFeedHold(bool on);
    void RetireAll();
    bool WaitAxisStopped(int card_axis, uint64_t deadline);
    double CardSign(int card_axis) const { return config_.invert[card_axis & 7] != 0 ? -1.0 : 1.0; }

    ControlContext* context_;
    std::unique_ptr<NMHostAccess> hostAccess_;
    std::thread pollThread_;
    platform::Event stopThread_{true, false};
    std::atomic<bool> threadRunning_{false};
    std::atomic<uint64_t> cycles_{0};
    uint64_t lastAnswerMs_ = 0;
    bool linkLost_ = false;
    std::atomic<uint32_t> mode_{0};
    uint32_t options_ = 0;
    std::string detail_;
    mutable std::mutex detailLock_;
    uint32_t cardKind_ = 0;
    mutable std::recursive_mutex queueLock_, pauseLock_;
    mutable TrackedRecursiveMutex cardLock_;
    mutable std::recursive_mutex inputLock_;
    uint16_t boardAddress_ = 768;
    CNMWrapper wrapper_;
    BitSet512 output_, status_;
    // Digital outputs (bit = card output) switched since the last read-back: the card publishes its output word on
    // its own cycle, so a read-back just after a switch may still show the state from before it.
    uint16_t unpublishedDigital_ = 0;
    uint32_t compensatedAxes_ = 0;
    QueueRing mainQueue_{512}, spareQueue_{8};
    // Read by the run thread without the device's locks.
    std::atomic<int32_t> queuesSwapped_{0}, pauseStatus_{0}, resumeFromPOrF_{0};
    std::atomic<int32_t> completed_{0}, inFeedHold_{0};
    std::atomic<uint8_t> axesInMotion_{0};
    int32_t pauseRequested_ = 0, snglStepPauseReq_ = 0;
    int32_t feedHoldRequested_ = 0, pausedWithCommand_ = 0;
    int32_t lastSentId_ = -1;
    const NMMotionMessage* lastSent_ = nullptr;
    int32_t scanIndex_ = -1;
    std::atomic<double> lastPositions_[4] = {};
    BitSet512 prevOutput_, outputChanges_, prevStatus_, statusChanges_;
    BitSet512 analogBits_;
    std::atomic<uint16_t> limitWord_{0};
    std::atomic<uint32_t> rawInputs_{0};
    uint32_t canIn_[4] = {}, canOut_[4] = {};
    uint16_t heldHoming_ = 0, heldFault_ = 0;
    std::atomic<uint32_t> faults_{0};
    uint16_t analog_[kAnalogSlots] = {};
    std::atomic<int32_t> homed_{0};
    int32_t bufferSpace_ = 0;
    int32_t moveBufferSize_ = 0;
    // Set by the run and the poll thread, read by the status poll: atomics.
    std::atomic<double> ssoFactor_{1.0}, froFactor_{1.0}, jogFactor_{1.0};
    uint32_t driveEnableTime_ = 0;
    // Set while EnableDrives switches a servo spindle's output back on: that
    // switch must not enable the drives again (they would recurse for ever).
    bool enablingDrives_ = false;
    uint32_t programmedSpeed_ = 0xFFFF, spindleOutput_ = 0xFFFF;
    int32_t goPending_ = 0;
    NMConfig config_;
    uint32_t speedLow_ = 0, speedHigh_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> speedMap_;
    double encoderRange_[kCardAxes] = {};
    int32_t compTables_ = 0;
    int32_t firmwareDownloaded_ = 0;
    uint32_t spindleLoadDeadline_ = 0xFFFFFFFFu;
    uint32_t doorUnlockPending_ = 0;
    struct Pulse {
        int bit = 0;
        uint32_t due = 0;
    };
    Pulse pulses_[4];
    uint8_t axisMap_[kCardAxes] = {0, 1, 2, 3, 4, 5, 6, 7};
    Hook preInputHook_, postOutputHook_;
    InputHandler inputHandler_ = &CNM::StandardInputHandler;
    int32_t autoOffSeconds_ = 0, autoOffDeadline_ = 0;
    std::unique_ptr<CSpindle> spindle_;
    int32_t spindleAxis_ = -1, spindleCardAxis_ = -1;
    int32_t errorInput_ = 0;
    InputTimerList inputTimers_;
    int32_t motionAxes_ = 0;
    int32_t numAxes_ = 0;  // "NumAxes": the motion axes without a spindle axis
    std::atomic<uint16_t> displayedSpeed_{0};
    int32_t configuredAxes_ = 0;
    int32_t stopInputsReassigned_ = 0;
    uint32_t lastSystemCheck_ = 0;
    bool systemChecked_ = false;
    uint32_t seenMiscErrors_ = 0;
};

}  // namespace nextmove
