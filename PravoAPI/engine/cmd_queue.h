#pragma once
// The engine's command queue: a ring of fixed-size records (moves, output
// switches, homing, markers) that host calls append and the engine thread
// executes in order, removing each only once it has completely finished.
// The queue has no lock of its own: everything happens under the engine lock.

#include <cstdint>
#include <memory>

#include "PravoAPI/engine/pv_float.h"

namespace pravo {

enum MOTION_MODE_BITS : std::uint32_t {
    MOTION_MODE_TYPE_MASK = 15,
    MOTION_MODE_LINEAR = 0,
    MOTION_MODE_RAPID = 1,
    MOTION_MODE_BACKLASH = 2,
    MOTION_MODE_TURRET = 3,
    MOTION_MODE_THREAD = 4,
    MOTION_MODE_ATC = 5,
    MOTION_MODE_ENABLE_FRO = 256,
    MOTION_MODE_ARCSEG = 512,
    MOTION_MODE_THREAD_AXIS0 = 0,
    MOTION_MODE_THREAD_AXIS1 = 65536,
    MOTION_MODE_THREAD_AXIS2 = 131072,
    MOTION_MODE_THREAD_AXIS3 = 196608,
};

enum ProfileFlags : std::uint32_t {
    PROFILE_STARTED = 0x01,
    PROFILE_SETPOINT_VALID = 0x02,
    PROFILE_FINAL_DECEL_DONE = 0x04,
    PROFILE_FINAL_FEED_SENT = 0x08,
    PROFILE_RAMP_NEEDED = 0x10,
};

enum ProfilePhase : std::int32_t { PHASE_ACCEL = 0, PHASE_SLEW = 1, PHASE_DECEL = 2, PHASE_FINAL_DECEL = 3 };

// The motion plan of one linear move.
struct Profile {
    std::int32_t TargetSteps[8];
    std::uint32_t Mode;
    CPVFloat Feed;
    std::int32_t AbsSteps[8];
    CPVFloat Ratio[8];
    std::uint32_t DirMask;
    std::uint32_t MasterAxis;
    CPVFloat TargetFeed;
    CPVFloat SetpointFeed;
    CPVFloat CurrentFeed;
    CPVFloat BaseFeed;
    std::uint32_t Flags;
    std::int32_t Phase;
    std::int32_t FeedSteps[8];
    std::uint32_t RangeMask;
    std::uint32_t ThrottleAxis;
    std::int32_t DecelSteps;
    std::int32_t StopInput;
    std::uint32_t Axes;

    void Reset();
    void Init(const std::int32_t* targetSteps, std::uint32_t axes, std::uint32_t mode, CPVFloat feed);
    void DetermineMasterAxis();
    void DetermineThrottleAxis(const CPVFloat* accel, const CPVFloat* baseFeed);
};

enum BufCmdType : std::uint8_t { BUFCMD_MOVE = 0, BUFCMD_OUTPUT = 1, BUFCMD_MARKER = 3, BUFCMD_HOME_AXIS = 64 };

struct BUFCMD {
    std::uint8_t type;
    std::uint8_t segmentKind;
    std::uint8_t segmentCounter;
    std::int32_t axis;
    // The payload: the profile of a move, or the output of an output switch.
    Profile profile;
    struct {
        std::int32_t which;
        bool on;
    } output;
    std::uint32_t cmdId;
};

class CCmdQueue {
public:
    // The name its assertions and traces give.
    static constexpr char kModule[] = "CCmdQueue";
    static constexpr unsigned kNoPos = 0xFFFF;

    CCmdQueue() = default;
    ~CCmdQueue() = default;
    CCmdQueue(const CCmdQueue&) = delete;
    CCmdQueue& operator=(const CCmdQueue&) = delete;

    std::int32_t CreateBuffer(unsigned n);
    void DeleteBuffer();
    BUFCMD* GetNextCommand();
    BUFCMD* RemoveNextCommand();
    BUFCMD* PeekNextCommand();
    void ClearBuffer();
    unsigned GetFirstPos();
    BUFCMD* GetNext(unsigned& pos);
    unsigned size() const { return size_; }

private:
    bool has_storage();

    std::unique_ptr<BUFCMD[]> buffer_;
    unsigned size_ = 0;
    unsigned head_ = 0;
    unsigned tail_ = 0;
};

}  // namespace pravo
