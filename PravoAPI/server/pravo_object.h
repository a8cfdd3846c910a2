#pragma once
// CPravo, the stepper API's one creatable class: each member checks that a
// card is connected, packs its command block, hands it to the open device
// and turns the answer into out-values and an HRESULT. Members may be called
// from any thread at once: each call holds the device for its own duration,
// so a Disconnect on another thread never deletes it under a running call.

#include <memory>
#include <mutex>

#include "Drivers/Pravo03/command/step_command.h"
#include "PravoAPI/device/step_device.h"
#include "PravoAPI/server/pravo_interface.h"
#include "platform/com/connection_point.h"

namespace pravo {

class CPravo : public platform::com::DispatchObject<IPravo, platform::com::IConnectionPointContainer> {
public:
    CPravo();
    ~CPravo() override;

    ComResult find_connection_point(const Guid& iid, std::shared_ptr<platform::com::ConnectionPoint>* point) override;

    ComResult Connect(std::int32_t DeviceInstance) override;
    ComResult Disconnect() override;
    ComResult get_Connected(VARIANT_BOOL* pVal) override;
    ComResult get_DeviceInstance(std::int32_t* pVal) override;
    ComResult WriteByte(std::uint32_t Offset, std::uint8_t cValue) override;
    ComResult ReadByte(std::uint32_t Offset, std::uint8_t* pcValue) override;
    ComResult configureAxis(std::uint32_t AxisIndex, double SPU, double Accel, double BaseFeed, double MinDist,
                            double MaxDist, double MaxFeed, VARIANT_BOOL AvoidResonance, double MinResFeed,
                            double MaxResFeed) override;
    ComResult setAxisInputs(std::uint32_t AxisIndex, std::int32_t PosLimit, std::int32_t NegLimit,
                            std::int32_t HomeLimit) override;
    ComResult setAxisOutputs(std::uint32_t AxisIndex, std::int32_t DriveEnable) override;
    ComResult get_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL* pVal) override;
    ComResult put_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL newVal) override;
    ComResult get_ActiveHighInputs(std::uint64_t* pVal) override;
    ComResult put_ActiveHighInputs(std::uint64_t newVal) override;
    ComResult get_ActiveHighOutputs(std::uint64_t* pVal) override;
    ComResult put_ActiveHighOutputs(std::uint64_t newVal) override;
    ComResult get_NumAxes(std::uint32_t* pVal) override;
    ComResult get_NumInputs(std::uint32_t* pVal) override;
    ComResult get_NumOutputs(std::uint32_t* pVal) override;
    ComResult get_Platform(std::int32_t* pVal) override;
    ComResult doSelfTest(std::uint32_t Flags) override;
    ComResult get_SelfTestResults(std::uint32_t* pVal) override;
    ComResult getAxisPosition(std::uint32_t AxisIndex, double* Pos) override;
    ComResult getAxisPositions(std::uint32_t Axes, double* Positions) override;
    ComResult get_DriverMode(std::int32_t* pVal) override;
    ComResult put_DriverMode(std::int32_t newVal) override;
    ComResult bufferLinear(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                           const Variant& Position) override;
    ComResult bufferOutput(std::uint32_t CmdID, std::uint32_t Which, VARIANT_BOOL On) override;
    ComResult stopMotion(std::int32_t eType) override;
    ComResult bufferLinearX(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                            const double* Position) override;
    ComResult get_LastCompletedID(std::uint32_t* pVal) override;
    ComResult get_Idle(VARIANT_BOOL* pVal) override;
    ComResult getInputs(std::uint64_t* State) override;
    ComResult resetAxisPositions(std::uint32_t Axes) override;
    ComResult get_FeedrateOverride(std::int32_t* pVal) override;
    ComResult put_FeedrateOverride(std::int32_t newVal) override;
    ComResult setSpindleSpeedValue(std::int32_t Value) override;
    ComResult setBacklash(std::uint32_t Axes, const Variant& Dist, const Variant& Feed) override;
    ComResult setBacklashX(std::uint32_t Axes, const double* Dist, const double* Feed) override;
    ComResult getBacklash(std::uint32_t* Axes, double* Dist, double* Feed) override;
    ComResult assignATCAxis(std::int32_t nAxis, double rEncoderSPU) override;
    ComResult get_ATCEnabled(VARIANT_BOOL* pVal) override;
    ComResult put_ATCEnabled(VARIANT_BOOL newVal) override;
    ComResult bufferATCRelative(std::uint32_t CmdID, double rPos) override;
    ComResult bufferATCAbsolute(std::uint32_t CmdID, double rPos) override;
    ComResult getATCPosition(double* Pos) override;
    ComResult bufferATCHome(std::uint32_t CmdID) override;
    ComResult setOutput(std::int32_t Which, VARIANT_BOOL bOn) override;
    ComResult bufferHomeAxis(std::uint32_t CmdID, std::int32_t Axis) override;
    ComResult configureAxisHoming(std::int32_t Which, double FeedIn1, double FeedIn2, double FeedOut,
                                  double RetractDist, VARIANT_BOOL bHomeNegDir) override;
    ComResult get_AxesHomed(std::uint32_t* pVal) override;
    ComResult put_AxesHomed(std::uint32_t newVal) override;
    ComResult setAxesHomed(std::uint32_t Axes, VARIANT_BOOL Homed) override;
    ComResult get_Feedhold(VARIANT_BOOL* Hold) override;
    ComResult put_Feedhold(VARIANT_BOOL newVal) override;
    ComResult resetATCHomed() override;
    ComResult getMagicNumber(std::int32_t* piMagicNum) override;
    ComResult getSystemParm4(std::int32_t Parm, std::uint32_t* pParm) override;
    ComResult setSystemParm4(std::int32_t Parm, std::uint32_t ParmVal) override;
    ComResult getSystemParm8(std::int32_t Parm, std::uint64_t* pParm) override;
    ComResult setSystemParm8(std::int32_t Parm, std::uint64_t ParmVal) override;
    ComResult get_MicroSteps(std::int32_t* pVal) override;
    ComResult put_MicroSteps(std::int32_t newVal) override;
    ComResult assignATCAxis2(std::int32_t nAxis, double rEncoderSPU, std::int32_t eHomeInput,
                             std::int32_t dwFlags) override;

private:
    using Block = pravo03::StepCustomAction;

    std::shared_ptr<CStepDevice> device() const;
    // Sends `block` of `length` bytes; `answer` passes it as output too.
    ComResult send(Block& block, unsigned long length, bool answer) const;
    // A block with code `code` and up to two leading words.
    static Block block(std::uint32_t code, std::uint32_t word1 = 0, std::uint32_t word2 = 0);
    ComResult getWord1(std::uint32_t code, std::uint32_t* value, std::uint32_t onFailure);
    ComResult getParm(std::int32_t parm, std::uint64_t* value);
    // A 64-bit mask at bytes 4-11 of a 12-byte block.
    ComResult getMask(std::uint32_t code, std::uint64_t* value);
    ComResult putMask(std::uint32_t code, std::uint64_t value);
    // Word 1 and a double at bytes 8-15 (16 bytes).
    ComResult sendWordAndReal(std::uint32_t code, std::uint32_t word, double value);

    mutable std::mutex deviceLock_;
    std::shared_ptr<CStepDevice> device_;
    std::int32_t instance_ = 0;
    std::shared_ptr<platform::com::ConnectionPoint> events_;
};

// Eight-slot arrays from the VARIANT arrays of bufferLinear and setBacklash:
// slot n from element n for each axis n of `axes`; E_INVALIDARG for a value
// that is not an array, or an element that is not a number.
ComResult slotsFromVariant(const Variant& value, std::uint32_t axes, double* slots);

}  // namespace pravo
