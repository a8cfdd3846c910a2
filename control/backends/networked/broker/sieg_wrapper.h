#pragma once
// One named operation per controller value the networked back-end uses:
// each reads or writes items of the broker's object model, converts between
// the system's inches and the controller's millimetres, and logs. Axis items
// take index = device axis + 1.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "control/backends/networked/broker/broker_library.h"

namespace networked {

inline constexpr double kMmPerInch = 25.4;
inline constexpr double kInchPerMm = 0.03937007874015748;

struct AxisSetup {
    int32_t resolution = 0;  // steps per revolution; negative = inverted
    bool homeNegative = false;
    int32_t homeMode = 5;
    double homeSpeed = 0;  // inch per minute
    bool softLimits = false;
};

class SiegWrapper {
public:
    explicit SiegWrapper(BrokerLibrary& broker, uint32_t capabilities = 0);

    BrokerLibrary& Broker() { return broker_; }

    bool GetPosition(uint8_t deviceMask, double positions[4]);
    bool GetInputs(uint8_t bytes[8]);
    bool GetOutputs(uint8_t bytes[8]);
    bool SetOutput(int n, bool on);
    bool CheckMoving();  // true when the axes are at rest
    bool ResetChannel();
    bool JogStop(uint8_t deviceMask);
    bool SetOverrides(int percent, bool rapidFollows);
    bool SetSpindle(bool on, bool reverse);
    bool GetSpindleOn();
    // The spindle's real speed (revolutions per minute, truncated); 0 and
    // false when the controller does not answer.
    bool GetSpindleSpeed(uint32_t& rpm);
    // The controller's tool position (the turret's station); 0 and false
    // when the controller does not answer.
    bool GetCurrentTool(int32_t& tool);
    bool SetSpindleSpeed(int rpm);
    bool SetSpindleSpeedOverride(double factor);
    bool EnableHandWheel(bool on, bool metric);
    bool GetChannelState();  // true when the channel is idle (5)
    bool ConfigureAxis(int deviceAxis, const AxisSetup& setup);
    bool ClearOffsets(double defaultAccel, double maxAccel);
    bool SetBacklash(int deviceAxis, double inches);
    bool GetBacklash(int deviceAxis, double& inches);
    bool HomeAxis(int deviceAxis);
    bool IsAxisHomed(int deviceAxis);
    bool GetAxisState(int deviceAxis);  // true when homing finished (4)
    bool IsAxisBusy(int deviceAxis);
    bool GetAxisLimits(int deviceAxis, int& mask);
    bool PollAxes(int axisCount);
    bool EStop();
    bool JogAxis(uint8_t deviceMask, uint8_t negativeMask);
    bool SetJogParameters(int count, const int deviceAxes[], const double distances[], double feed);

    int LimitMask() const;
    int32_t HomingAxis() const { return homingAxis_.load(); }
    // The broker's status of the last HomeAxis (0 when it was taken).
    int32_t HomeStatus() const { return homeStatus_; }

private:
    bool Done(const char* name, int32_t status);  // a write or command
    bool Got(const char* name, int32_t status);   // a read

    BrokerLibrary& broker_;
    uint32_t capabilities_ = 0;
    // The worker homes, the status poll asks whether homing ended.
    std::atomic<int32_t> homingAxis_{-1};
    int32_t homeStatus_ = 0;
    int axisCount_ = 3;  // as the last PollAxes was told
    std::atomic<uint64_t> homeDeadline_{0};
    double jogDistance_[4] = {};
    double jogFeed_[4] = {};
    mutable std::mutex statusLock_;
    bool allIdle_ = true;
    int limitMask_ = 0;
    uint32_t alarms_ = 0;
};

}  // namespace networked
