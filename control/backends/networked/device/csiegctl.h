#pragma once
// The device object of the networked back-end: it owns the broker binding
// and its named operations, the command queue the handlers fill, and a
// worker thread that every 20 ms reads the controller's inputs, writes the
// queued motion as G-code lines into queue files, hands each finished file
// to the controller's channel, follows the executing line to complete the
// queued commands, and runs the queue's outputs and spindle speeds.
// Locks, outermost first: queue, download, state; the input lock guards the
// images.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "control/backends/networked/broker/broker_library.h"
#include "control/backends/networked/broker/sieg_wrapper.h"
#include "control/backends/networked/device/sc_config.h"
#include "control/backends/networked/device/sc_queue.h"
#include "control/backends/networked/device/sieg_downloader.h"
#include "control/backends/shared/device_ring.h"
#include "control/backends/shared/input_timer.h"
#include "control/backends/shared/value_map.h"
#include "control/kernel/core/bitset512.h"

struct ControlContext;

namespace networked {

enum SCRunState : int32_t { SC_STREAMING = 0, SC_PAUSING = 1, SC_HELD = 2, SC_PAUSED = 3 };

enum SCModeFlags : uint32_t {
    SC_MODE_SINGLE_STEP = 0x1,
    SC_MODE_NO_OVERRIDES = 0x2,
    SC_MODE_STREAMING = 0x4,
    SC_MODE_SPINDLE_LOCKED = 0x10,
    SC_MODE_SHIELD_OPENED = 0x4000,
};

enum SCAlarm : uint32_t {
    SC_ALARM_ESTOP = 0x1,
    SC_ALARM_NEG_LIMIT = 0x2,
    SC_ALARM_POS_LIMIT = 0x4,
    SC_ALARM_DOOR = 0x8,
    SC_ALARM_SPINDLE_FAULT = 0x40,
    SC_ALARM_INPUT_31 = 0x80,
    SC_ALARM_POWER_LOST = 0x100,
    SC_ALARM_SPINDLE_LOAD = 0x800,
    SC_ALARM_VISE_AIR = 0x2000,
    SC_ALARM_SPINDLE_HOT = 0x8000,
    SC_ALARM_INTERNAL = 0x10000,
    SC_ALARM_LINK = 0x20000,  // the controller stopped answering
};

// Where the broker is and how to reach the controller.
struct SCConnection {
    bool simulation = false;
    int address3 = 0, address4 = 10;
    std::filesystem::path libraryFolder;  // empty: the program's library folder
    std::string plcPath;                  // the PLC program found among the machine files; empty when none
    // The broker of the edition: the lathe's turning dialect, or the mill's.
    std::string brokerLibrary = "Nolvex_M.dll";
};

class CSiegCtl {
public:
    explicit CSiegCtl(ControlContext* ctx);
    ~CSiegCtl();
    CSiegCtl(const CSiegCtl&) = delete;
    CSiegCtl& operator=(const CSiegCtl&) = delete;

    // Binds the broker and connects, then reads "AxisMap", "Options" and
    // "QueueBufferSize" and makes the queues.
    bool ConnectBroker(const SCConnection& connection);
    // After the settings are loaded: the axes, offsets, the value map, queue
    // capacity and the timed inputs.
    bool ConfigureController();
    // The machine's "MapEntry%d" points, kept with the device (nothing here
    // reads them yet).
    void LoadValueMap();
    const ValueMapPoints& ValueMap() const { return valueMap_; }
    // [NMInTimers] "Timer%d": inputs that come on once another has been on
    // for a set time, served at the end of every input pass.
    void LoadTimedInputs();
    size_t TimedInputCount();
    SCConfig& Config() { return config_; }
    SiegWrapper* Wrapper() { return wrapper_.get(); }
    BrokerLibrary& Broker() { return broker_; }
    uint32_t Options() const { return options_; }

    void StartWorker();
    // Waits (at most `timeoutMs` of real time) for an input pass that found
    // the controller ready, so that what starts next reads real images;
    // false on time-out.
    bool WaitForReadyInputs(int timeoutMs);
    void StopWorker();
    // One worker step (the worker runs it every 20 ms; tests call it).
    void Step();

    bool EnqueueCommand(SCQueueItem* item);
    bool EnqueueOutput(int n, bool on, bool hasFunction);
    bool EnqueueLine(int line);
    bool EnqueueSpindleSpeed(int rpm);
    bool EnqueueEndMarker();
    bool TakeCompletion();
    int QueueFillPercent();
    int Capacity() const { return capacity_; }

    void RequestPause(bool hold);
    void RequestResume();
    bool IsPaused() const { return swapped_ || state_ == SC_PAUSED; }
    int32_t State() const { return state_; }
    bool Swapped() const { return swapped_; }
    int32_t PendingCompletions() const { return pendingCompletions_; }
    // Forgets every completion owed and empties the queue (queue lock).
    void ResetForRun();
    // Completions owed to nodes that are gone are forgotten before a direct
    // move, whose node then waits for its own.
    void ClearCompletions();
    // The axes (logical mask) a direct move or a jog sets going, which a stop
    // motion halts.
    void SetJoggingAxes(uint8_t axes);
    void EnterManualQueue();
    void LeaveManualQueue();
    void StopMotion();
    void Abort(bool estop);
    void SetHold(bool on);
    void SetModeFlags(uint32_t flags);
    void SetModeBit(uint32_t bit, bool on);
    uint32_t ModeFlags() const { return mode_; }

    bool SetSpindleSpeed(int rpm);
    void SetSpindleOverride(double f);
    void SetFeedOverride(double f);
    void SetJogOverride(double f);
    double SpindleOverride() const { return spindleOverride_.load(); }
    double FeedOverride() const { return feedOverride_.load(); }

    bool ReadPositions(double positions[4], uint8_t& changed);
    void SetBacklash(double values[4]);
    bool IsHomed();
    bool IsAtRest();
    bool Jog(uint8_t mask, const double distances[4], double feed);
    void EnableHandWheel(bool on);

    // Inputs, outputs and alarms.
    bool IsFunctionAllowed(int n, bool on);
    bool SetOutput(int n, bool on);
    // The controller's outputs as one refresh read them, with the count of
    // output switches the image had taken by then.
    struct OutputReading {
        uint8_t raw[8] = {};
        bool spindle = false;
        uint32_t switches = 0;
    };
    // The output image from the controller: a reading, then its apply. An
    // apply after an output was switched since the reading drops it: the
    // reading may predate the switch and would undo it in the image.
    void RefreshOutputs();
    std::optional<OutputReading> ReadControllerOutputs();
    void ApplyControllerOutputs(const OutputReading& reading);
    // Amplifier power (output 104); switching it off disables the drives
    // and the spindle first. False when the power output was not written.
    bool SetAmpsPower(bool on);
    bool EnableDrives(bool on);
    void OutputsOff(bool powerOff);
    BitSet512 Inputs();
    BitSet512 Outputs();
    bool InputOn(int n);
    bool OutputOn(int n);
    uint16_t LimitBits() const { return limitBits_.load(); }
    uint32_t TakeAlarms();
    void RaiseAlarm(uint32_t flag);
    bool TakeInternalError(std::string& text);
    bool StartTimer(int ms, int n);
    void CancelTimer(int n);
    // The input-pass part of a step (tests run it alone).
    void InputPass();
    // A tool changer's part of each input pass, run after the images are
    // formed with no device lock held (so it may switch outputs); answers
    // the part it replaces.
    using ChangerHook = std::function<void()>;
    ChangerHook ReplaceChangerHook(ChangerHook hook);

    // Queue files (under the download lock).
    CSiegDownloader* ActiveFile() { return active_.get(); }

private:
    using Ring = DeviceRing<SCQueueEntry>;

    bool Push(const SCQueueEntry& entry);
    bool AppendEndMarker();
    void AppendWantedEndMarker();
    void ApplyRequests();
    void FollowProgress();
    void CompleteUpTo(int32_t line);
    bool ToolChangeSettled(SCQueueItem& item);
    bool TurretArrived(SCQueueItem& item);
    void GiveUpRefusedHome(SCQueueItem& item, int deviceAxis);
    void Feed();
    void HandOverWrittenLines();
    int NextUnsent(bool& blocked);
    bool Send(SCQueueEntry& entry);
    void RetireOldest();
    void RetireDone();
    void RunNonMotion();
    void StateTransitions();
    void ResetQueue();
    void BeginStreaming();
    void EndStreaming();
    void SendCombinedOverride();
    void RestoreOverride();
    bool OverridesApply() const;
    void HandOver();
    void DropQueueFiles();
    void StartQueueFile(int32_t base);
    void SetInternalError(std::optional<SCGCodeError> error);
    void RetireAll();
    void DeriveInputs();
    // True when the output image is due for its refresh from the controller.
    bool InputHook();
    // The image's level of output n, counted as a switch (see OutputReading).
    void SetImageOutput(int n, bool on);
    void Alarms();
    void ShieldAlarm(bool closed, bool doorOutput);
    void SpindleLoadAlarm();
    int32_t InputValue(int32_t code, int function);
    void ServeTimers();

    ControlContext* ctx_;
    BrokerLibrary broker_;
    std::unique_ptr<SiegWrapper> wrapper_;
    SCConfig config_;
    std::thread worker_;
    std::atomic<bool> stopWorker_{false};
    std::recursive_mutex queueLock_, downloadLock_, stateLock_;
    std::mutex inputLock_;
    std::mutex hookLock_;  // guards changerHook_ while it runs or is replaced
    ChangerHook changerHook_;

    std::unique_ptr<CSiegDownloader> active_, filling_;
    int32_t nextBase_ = 1;
    std::unique_ptr<Ring> queue_, manual_;
    std::atomic<bool> swapped_{false};
    std::atomic<int32_t> state_{SC_STREAMING};
    bool pauseRequested_ = false, stepPausePending_ = false, holdRequested_ = false, resumeRequested_ = false,
         completionWithheld_ = false;
    // The run thread went idle while a file ran: its end marker is appended
    // once the file is done, unless it queues more first.
    bool endMarkerWanted_ = false;
    SCQueueEntry* current_ = nullptr;  // the streamed entry sent last
    int scanIndex_ = -1;               // offset from the oldest entry; -1 = start from the oldest
    std::atomic<int32_t> pendingCompletions_{0};
    bool held_ = false;
    BitSet512 previousOutputs_, changedOutputs_, previousInputs_, changedInputs_;
    // Formed whole by the input pass, read by the status poll's thread.
    std::atomic<uint16_t> limitBits_{0};
    uint8_t rawInputs_[8] = {};
    uint16_t alarmLatch_ = 0, homeLatch_ = 0;
    std::atomic<uint32_t> alarms_{0};
    int freeSlots_ = 0, capacity_ = 0;
    // Set by the worker and the operator's thread, read by the status poll.
    std::atomic<double> spindleOverride_{1.0}, feedOverride_{1.0}, jogOverride_{1.0};
    std::atomic<uint8_t> jogging_{0};  // set by a jog (operator) or a direct move (run), read by a stop
    int spindleSpeed_ = 0xFFFF;
    struct Timer {
        int input = 0;
        uint64_t due = 0;
    } timers_[4];
    std::atomic<uint32_t> mode_{0};
    uint32_t options_ = 0;
    std::optional<SCGCodeError> internalError_;
    uint8_t axisMap_[4] = {0, 1, 2, 3};
    // The run thread and the operator's thread both read positions.
    std::mutex readLock_;
    double lastRead_[4] = {1e300, 1e300, 1e300, 1e300};
    BitSet512 outputs_, inputs_;
    std::atomic<uint32_t> outputSwitches_{0};  // output switches the image took; bumped under the input lock
    bool estopWas_ = false;
    uint64_t loadDeadline_ = 0;               // spindle load on since this deadline's start; 0 = none
    std::atomic<uint64_t> ampsPowerOnAt_{0};  // when output 104 was last switched on
    InputTimerList timedInputs_;              // under the input lock
    ValueMapPoints valueMap_;
};

}  // namespace networked
