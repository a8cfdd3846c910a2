#pragma once
// CStepper, the stepping engine of one opened card: the command queue, the
// motion state of every axis, the driver mode, and the engine thread that
// runs one engine step per beat (25 ms in run mode, 200 ms in monitor and
// self-test mode). Card classes derive from it and supply the card's
// operations. Host calls arrive as command blocks through dispatchRequest.
//
// Locks: engineLock guards motion state and everything an engine step does;
// statusLock guards what readers see. Order: engine before status.
//
// The stepper driver builds the same source as its own engine with
// PRAVO_KERNEL_BUILD set (in a namespace of its own): there, stop, feed-hold,
// pause and resume requests are queued and applied at the engine's next
// step, and the engine knows seven process states.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Drivers/Pravo03/command/step_command.h"
#include "PravoAPI/engine/cmd_queue.h"
#include "PravoAPI/engine/pv_float.h"
#include "platform/sync/event.h"

namespace pravo {

// The device that created the engine. The engine never looks into it: the
// device side of each build defines the engine's register access below
// (doReadByte to doWriteMultiByte and determineHWRev), the stepper API's in
// PravoAPI/device, the driver's in Drivers/Pravo03/kernel. So the engine
// stands below both and includes neither.
class CStepDevice;

using HRESULT = std::int32_t;
inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

using BitMap64 = std::uint64_t;
using DRIVERMODE = std::int32_t;

enum STEPPER_PLATFORM : std::int32_t {
    PLATFORM_UNDEFINED = 0,
    PLATFORM_PCI_00 = 1,
    PLATFORM_PCI_03 = 2,
    PLATFORM_ISA = 3
};
enum STEPPER_STOP_MODE : std::int32_t { STOP_STOP = 0, STOP_HALT = 1, STOP_ESTOP = 2 };
enum STEPPER_PARAMETER : std::int32_t {
    SPARM_PLATFORM = 1,
    SPARM_NUM_AXES = 2,
    SPARM_NUM_OUTPUTS = 3,
    SPARM_NUM_INPUTS = 4,
    SPARM_NUM_DACS = 5,
    SPARM_NUM_ADCS = 6,
    SPARM_API_VERSION = 10,
    SPARM_AMP_POWER_DELAY = 50,
    SPARM_MOTOR_ENABLE_DELAY = 51,
    SPARM_LAST_COMPLETED_CMD_ID = 100,
    SPARM_IS_IDLE = 101,
    // Read only: the axes whose last home search found no switch within
    // their travel (a bit per axis; cleared when the axis' next search starts).
    SPARM_HOME_NOT_FOUND = 102,
};
enum ASYNC_CMD_TYPE : std::int32_t {
    ASYNC_STOP = 0,
    ASYNC_HALT = 1,
    ASYNC_ESTOP = 2,
    ASYNC_FRO = 100,
    ASYNC_OUTPUT_ON = 120,
    ASYNC_OUTPUT_OFF = 121,
};
enum BACKLASH_STATE : std::int32_t {
    BacklashUnknown = 0,
    BacklashPositive = 1,
    BacklashNegative = 2,
    BacklashInterruptedPositive = 3,
    BacklashInterruptedNegative = 4,
};
inline constexpr std::uint32_t kApiVersion = 0x00010001;

// A scoped hold on one of the engine's locks; `held` says the caller has it already.
class CSLock {
public:
    explicit CSLock(std::recursive_mutex& lock, bool held = false) : lock_(lock), took_(!held) {
        if (took_) lock_.lock();
    }
    ~CSLock() {
        if (took_) lock_.unlock();
    }
    CSLock(const CSLock&) = delete;
    CSLock& operator=(const CSLock&) = delete;

private:
    std::recursive_mutex& lock_;
    bool took_;
};

// Whether axis `i` is in the axis mask `axes`.
inline bool hasAxis(std::uint32_t axes, std::uint32_t i) { return (axes >> i) & 1; }

class CStepper {
public:
    // The name its assertions and traces give.
    static constexpr char kModule[] = "CStepperEngine";
#if PRAVO_KERNEL_BUILD
    enum ProcessState : std::int32_t {
        Idle = 0,
        Running = 1,
        FeedHolding = 2,
        Stopping = 3,
        EstopStopping = 4,
        Paused = 5,
        FeedholdPaused = 6,
    };
    // Requests queued for the next step; 0 to 6 set one request flag each.
    enum ASYNC_REQUEST : std::int32_t {
        REQUEST_ABORT = 0,
        REQUEST_ESTOP = 1,
        REQUEST_STOP = 2,
        REQUEST_FEEDHOLD = 3,
        REQUEST_PAUSE = 4,
        REQUEST_PAUSE_AFTER = 5,
        REQUEST_RESUME = 6,
        REQUEST_FRO = 100,
        REQUEST_VALUE = 101,
        REQUEST_OUTPUT_ON = 120,
        REQUEST_OUTPUT_OFF = 121,
    };
    void QueueAsyncCmd(ASYNC_REQUEST type, std::uint32_t value);
    void processAsyncCmds();
    void applyRequests();
    void onStopped(bool estop);
    bool requested(ASYNC_REQUEST r) const { return (requestFlags >> r) & 1; }
    void clearRequest(ASYNC_REQUEST r) { requestFlags &= ~(1u << r); }
    std::uint32_t completedCommands() const { return completedCount; }
    bool commandCurrent() { return currentCommand != nullptr; }
#else
    enum ProcessState : std::int32_t { Idle = 0, Running = 1, Stopping = 2 };
#endif

    explicit CStepper(CStepDevice* device);
    virtual ~CStepper();
    CStepper(const CStepper&) = delete;
    CStepper& operator=(const CStepper&) = delete;

    // Slot 1: serves one command block in place; replyLength = answer bytes.
    virtual HRESULT dispatchRequest(pravo03::StepCustomAction* block, unsigned long& replyLength);
    virtual HRESULT enableAxis(std::uint32_t axis, bool enable);
    virtual HRESULT configureAxis(std::uint32_t axis, CPVFloat spu, CPVFloat accel, CPVFloat baseFeed,
                                  std::int32_t minDist, std::int32_t maxDist, CPVFloat maxFeed, bool avoidResonance,
                                  CPVFloat minResFeed, CPVFloat maxResFeed);
    virtual HRESULT setAxisInputs(std::uint32_t axis, std::int32_t posLimit, std::int32_t negLimit, std::int32_t home);
    virtual HRESULT setAxisOutputs(std::uint32_t axis, std::int32_t driveEnable);
    virtual void setInputActiveHigh(BitMap64 mask);
    virtual void setOutputActiveHigh(BitMap64 mask);
    virtual void SetMotors(bool on) = 0;
    virtual void SetSpindleSpeed(std::int32_t value) = 0;
    virtual std::int32_t _doConfigureForMode(DRIVERMODE mode) = 0;
    virtual std::uint32_t _doSelfTest(unsigned long flags) = 0;
    virtual void onAxisEnabled(std::uint32_t axis, bool enable);
    virtual void ScanInputs(BitMap64& map) = 0;
    virtual void ScanOutputs(BitMap64& map);
    virtual std::uint32_t GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining,
                                        std::int32_t* extra, std::uint32_t* status) = 0;
    virtual bool StillMoving(std::uint32_t axes) = 0;
    virtual bool IsCommandDone(BUFCMD* cmd, bool ok);
    virtual bool NextSegment(BUFCMD* cmd, bool ok);
    virtual bool SetOutput(std::int32_t n, bool on);
    virtual std::int32_t StartMotion(const std::int32_t* absSteps, std::uint32_t dirMask, std::uint32_t axes,
                                     std::uint32_t mode) = 0;
    virtual std::int32_t UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask,
                                         std::uint32_t axes) = 0;
    virtual bool IsMotionInterrupted(std::uint32_t axes) { return false; }
    virtual void InvalidateProfile(bool ok);
    virtual void processAsyncCmd(ASYNC_CMD_TYPE type, unsigned long value);
    virtual void processCmd(BUFCMD* cmd);
    // Whether the card can start a move now. A card whose drives need a
    // timed start sequence runs it over the beats before the move (answering
    // false meanwhile), so that no beat waits for it.
    virtual bool ReadyForMotion() { return true; }

    void baseInit(unsigned axes, unsigned outputs, unsigned inputs, unsigned adcs, unsigned dacs);
    std::int32_t setDriverMode(DRIVERMODE m);
    std::int32_t doSetMode(DRIVERMODE m);
    std::int32_t doSelfTest(unsigned long flags);
    void Process();
    void runQueuedCommands();
    void finishStep();
    void CommandCompleted(BUFCMD* cmd, bool ok);
    void purgeCommands();
    void setState(ProcessState s);
    static const char* getStateName(ProcessState s);
    Profile* findNextProfileNeedingCalc();
    std::uint32_t UpdateAxesStatus(std::int32_t* positions, std::int32_t* remaining, std::int32_t* extra,
                                   std::uint32_t* status);
    std::uint32_t GetAxesMoving();

    // Buffering and positions.
    // The step count of position `units` on `axis` (its spu and direction);
    // false for NaN, an infinity or a count beyond the 32-bit step range.
    bool unitsToSteps(std::uint32_t axis, CPVFloat units, std::int32_t& steps) const;
    // 0 when buffered, 1 when the queue is full, kInvalidArg (nothing
    // buffered) for a target or feed that is no number of steps.
    std::int32_t bufferLinearTo(unsigned cmdId, std::uint32_t axes, const double* positions, double feed,
                                unsigned long mode);
    bool doBufferLinearProfile(unsigned cmdId, std::uint32_t axes, const std::int32_t* targetSteps, CPVFloat feed,
                               unsigned long mode, std::int32_t stopInput, BUFCMD* record);
    void CalcStepFromDist(const std::int32_t* from, const std::int32_t* target, std::uint32_t& axes,
                          std::int32_t* absSteps, std::uint32_t& dirMask);
    void CalcRatios(const std::int32_t* absSteps, std::uint32_t axes, CPVFloat* ratio);
    void SetParsePositionSteps(const std::int32_t* steps, std::uint32_t axes);
    // With `out` empty the parse positions themselves, else their first axisSpan entries copied to `out`.
    std::int32_t* GetParsePositionSteps(std::int32_t* out);
    bool DoProfile(Profile* profile);
    HRESULT bufferOutput(unsigned cmdId, std::int32_t which, bool on);
    bool doBufferOutput(unsigned cmdId, std::int32_t which, std::int32_t on, BUFCMD* record);
    bool doBufferMarker(unsigned cmdId);
    HRESULT resetAxisPositions(std::uint32_t axes);
    HRESULT getAxisPosition(std::uint32_t axis, double& position);
    HRESULT getAxisPositions(std::uint32_t count, double* positions);
    HRESULT getAxisStatus(std::uint32_t axis, std::uint32_t& status);

    // Immediate commands.
    void setOutput(std::int32_t n, bool on);
    HRESULT doStop(std::int32_t mode);
    void setFeedrateOverride(std::int32_t percent);
    void setFeedhold(bool hold);

    // Feed planning of a move (the move runs at the feeds these compute).
    virtual bool calcProfileUpdate(Profile* profile);
    virtual void effectProfileUpdate(Profile* profile);
    virtual void setProfileTargetFeed(Profile* profile, CPVFloat feed);
    void recalcForNewFeed(Profile* profile);
    void tweakFeedForResonance(CPVFloat& feed, const Profile* profile, bool accelerating);
    bool profileInCompletionRange(const Profile* profile);
    void CalcStepFeeds(CPVFloat feed, const CPVFloat* ratio, std::uint32_t axes, std::int32_t* feedSteps,
                       std::uint32_t& rangeMask);
    void CalcThreadStepFeeds(Profile* profile);
    CPVFloat getAxisFeedStepsForFeed(std::uint32_t axis, CPVFloat feed);
    std::int32_t getFeedrateOverride() const { return froPercent; }
    bool getFeedhold();

    // Homing and backlash compensation.
    HRESULT configureAxisHoming(std::int32_t axis, CPVFloat feedIn1, CPVFloat feedIn2, CPVFloat feedOut,
                                CPVFloat retractDist, bool homeNegDir);
    bool doBufferHomeAxis(unsigned cmdId, std::int32_t axis);
    void setHomingAxis(std::int32_t axis, bool homing);
    bool doHomeSegment(BUFCMD* cmd, bool ok);
    std::int64_t searchTravel(std::int32_t axis);
    HRESULT setBacklash(std::uint32_t axes, const CPVFloat* dist, const CPVFloat* feed);
    void configureBacklash(std::uint32_t axes, const std::int32_t* steps, const std::int32_t* feedSteps);
    std::uint32_t backlashPending(std::uint32_t axes, std::uint32_t dirMask);
    bool doBacklash(std::uint32_t axes, std::uint32_t dirMask);

    // Register access through the device that created the engine.
    std::uint32_t doReadByte(std::uint32_t index);
    void doWriteByte(std::uint32_t index, std::uint32_t value);
    HRESULT doReadMultiByte(std::uint32_t index, std::uint32_t count, std::uint8_t* out);
    HRESULT doWriteMultiByte(std::uint32_t index, std::uint32_t count, const std::uint8_t* data);

    // Used by the device.
    HRESULT controlDevice(pravo03::StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength,
                          unsigned long& count);
    static std::uint32_t determineHWRev(CStepDevice& device);
    static STEPPER_PLATFORM getPlatformForHWRev(std::uint32_t revision);
    void setHWRevision(std::uint32_t revision) { hwRevision = revision; }

    // Readings for tests and tools.
    DRIVERMODE getMode();
    ProcessState getState();
    std::uint32_t lastCompleted();
    bool threadRunning() const { return thread.joinable(); }
    std::uint64_t getBeatCount() const { return beatCount.load(); }
    std::recursive_mutex& getEngineLock() { return engineLock; }
    bool isIdle();

protected:
    friend class StepperDispatch;

    void doProcess();
    bool stopInputHit(Profile* profile);
    std::optional<CPVFloat> rampFeed(Profile* profile);
    void parkAndWake(bool wasRunning);
    void wake();
    void runSelfTest();
    void publish(const std::uint32_t* status);
    bool queueHasMove();
    HRESULT checkAxis(std::uint32_t axis, int line);
    HRESULT doGetParm(std::int32_t parm, pravo03::StepCustomAction* block);
    HRESULT doSetParm(std::int32_t parm, pravo03::StepCustomAction* block);
    HRESULT getPositionsInto(pravo03::StepCustomAction* block, unsigned long& reply);
    HRESULT dispatchCommon(pravo03::StepCustomAction* block, unsigned long& reply, bool& served);
    HRESULT dispatchSettings(pravo03::StepCustomAction* block, unsigned long& reply);
    HRESULT dispatchHomedAndHold(pravo03::StepCustomAction* block, unsigned long& reply);

    // Axis configuration.
    std::uint32_t axisCount = 0, axisSpan = 0, axisMask = 0;
    std::uint32_t selfTestResult = 0;
    std::atomic<DRIVERMODE> mode{-1};
    BitMap64 inputInvert = 0, outputInvert = 0, scannedOutputs = 0, scannedInputs = 0, cardInputs = 0, outputImage = 0;
    std::uint32_t stepClock = 5000000;
    std::int32_t clockDivisor = 16;
    std::atomic<std::uint64_t> beatCount{0};
    BitMap64 publishedOutputs = 0, publishedInputs = 0;
    std::uint32_t publishedStatus[8] = {};
    std::int32_t publishedPositions[8] = {};
    std::uint32_t publishedLastCompletedId = 0;
    std::uint32_t numAxes = 0, numOutputs = 0, numInputs = 0, numDacs = 0, numAdcs = 0;
    std::recursive_mutex statusLock, engineLock;
    platform::Event interruptEvent{true, false}, wakeEvent{true, false};
    Profile* currentProfile = nullptr;
    std::int32_t minMoveSteps = 1, maxMoveSteps = 65535;
    CPVFloat spu[8];
    CPVFloat threadClock;
    CPVFloat baseFeed[8];
    std::uint32_t reversedAxes = 0, avoidResonanceAxes = 0;
    std::uint32_t ampPowerDelay = 0, motorEnableDelay = 0;
    std::uint32_t backlashAxes = 0;
    std::int32_t backlashSteps[8] = {}, backlashState[8] = {}, backlashRemaining[8] = {}, backlashFeedSteps[8] = {};
    CPVFloat backlashDist[8], backlashFeed[8];
    std::uint32_t lastCompletedId = 0;
    BUFCMD* currentCommand = nullptr;
    unsigned queueSize = 50;
    CCmdQueue queue;
    std::int32_t actualPositions[8] = {}, parsePositions[8] = {};
    CPVFloat homeFeedIn1[8], homeFeedIn2[8], homeFeedOut[8], homeRetractDist[8];
    bool homeNegDir[8] = {};
    // The axis' stroke in steps (configureAxis' maxDist): a home search runs
    // no farther than this and its retract, 0 = not configured.
    std::int32_t travelSteps[8] = {};
    bool stopInputSeen = false;  // the current profile ended on its stop input
    std::uint32_t homeNotFoundAxes = 0;
    std::uint32_t axesHomed = 0;
    CStepDevice* device;
    unsigned long selfTestFlags = 0;
    std::thread thread;
    std::mutex modeChange;  // one mode change at a time, whichever thread asks
    platform::Event threadEnded{true, false};
    std::atomic<std::uint32_t> wakeCount{0};
    std::atomic<std::int32_t> froPercent{100};
    CPVFloat froFactor;
    bool feedhold = false;
    bool estopLatched = false;
    std::atomic<ProcessState> state{Idle};
    bool purging = false;
    CPVFloat maxFeed[8], minResFeed[8], maxResFeed[8], accel[8];
    std::int32_t remainingSteps[8] = {};
    std::uint32_t lastBeatTick = 0;
    std::int32_t beatElapsed = 0;
    std::uint32_t hwRevision = 0;
    std::uint32_t homingAxes = 0;
    BitMap64 limitInputs = 0;
    std::int32_t posLimitInput[8] = {}, negLimitInput[8] = {};
#if PRAVO_KERNEL_BUILD
    struct AsyncCmd {
        ASYNC_REQUEST type;
        std::uint32_t value;
    };
    std::vector<AsyncCmd> asyncCmds;  // under engineLock
    std::uint32_t requestFlags = 0;
    std::uint32_t completedCount = 0;
    bool platformProbed = false;
#endif
};

}  // namespace pravo
