/*
 * Sets out what a client may ask of one stepper card: connect, configure axes and inputs, queue
 * motion under ids of its own choosing, then poll for progress and positions. Results come back
 * through out-pointers, and the HRESULT tells whether they hold an answer. The implementing class
 * turns nearly every call into one command block for the open device, so a client has to connect
 * before the rest is of use. Members taking Variant arrays have a twin ending in X that takes
 * plain doubles, and the Variant form unpacks its arrays and calls the twin.
 */
#pragma once
// Pravo, the stepper API's dual interface: the members in their table order
// (dispatch ids 1 to 54). Every member returns an HRESULT; 0x80040201 when
// no card is connected, E_FAIL when the command transfer fails.

#include <cstdint>
#include <memory>

#include "PravoAPI/server/class_ids.h"
#include "PravoAPI/server/readbyte_magic.h"
#include "platform/com/dispatch_table.h"

namespace pravo {

using platform::com::DispatchTable;
using platform::com::Guid;
using platform::com::IDispatch;
using platform::com::Variant;
using ComResult = platform::com::HRESULT;
using VARIANT_BOOL = std::int16_t;

// Minus one, all bits set, is the COM automation value for true. A client that compares a returned
// flag with 1 would miss it.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
// Distinct from E_FAIL, so a client can tell a missing card from a command that the device turned
// down.
inline constexpr ComResult kNotConnected = platform::com::make_hresult(0x80040201u);

// Separate bits, so both can be given at once as 3.
enum ATCFLAGS : std::int32_t { ATCF_IS_FIXED_AXIS = 1, ATCF_HAS_ENCODER = 2 };

// The declaration order fixes the virtual table that compiled clients call through. Inserting or
// moving a member shifts every later slot under them.
class IPravo : public IDispatch {
public:
    using Base = IDispatch;
    static constexpr Guid kIid = Guid::from(kIidPravo);
    static const DispatchTable<IPravo>& dispatch_table();

    // S_OK does not mean that a card was opened. Ask get_Connected afterwards.
    virtual ComResult Connect(std::int32_t DeviceInstance) = 0;
    virtual ComResult Disconnect() = 0;
    // Without a card this returns S_FALSE, which is a success code, so look at the value and not
    // only at failure.
    virtual ComResult get_Connected(VARIANT_BOOL* pVal) = 0;
    virtual ComResult get_DeviceInstance(std::int32_t* pVal) = 0;
    virtual ComResult WriteByte(std::uint32_t Offset, std::uint8_t cValue) = 0;
    virtual ComResult ReadByte(std::uint32_t Offset, std::uint8_t* pcValue) = 0;
    // MinDist and MaxDist are given in the units that SPU scales to steps, and travel as whole
    // steps. The other quantities travel as doubles.
    virtual ComResult configureAxis(std::uint32_t AxisIndex, double SPU, double Accel, double BaseFeed, double MinDist,
                                    double MaxDist, double MaxFeed, VARIANT_BOOL AvoidResonance, double MinResFeed,
                                    double MaxResFeed) = 0;
    virtual ComResult setAxisInputs(std::uint32_t AxisIndex, std::int32_t PosLimit, std::int32_t NegLimit,
                                    std::int32_t HomeLimit) = 0;
    virtual ComResult setAxisOutputs(std::uint32_t AxisIndex, std::int32_t DriveEnable) = 0;
    // S_OK covers both answers: a query the device refuses gives VARIANT_FALSE, not an error.
    virtual ComResult get_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL* pVal) = 0;
    virtual ComResult put_AxisEnabled(std::uint32_t AxisIndex, VARIANT_BOOL newVal) = 0;
    virtual ComResult get_ActiveHighInputs(std::uint64_t* pVal) = 0;
    virtual ComResult put_ActiveHighInputs(std::uint64_t newVal) = 0;
    virtual ComResult get_ActiveHighOutputs(std::uint64_t* pVal) = 0;
    virtual ComResult put_ActiveHighOutputs(std::uint64_t newVal) = 0;
    virtual ComResult get_NumAxes(std::uint32_t* pVal) = 0;
    virtual ComResult get_NumInputs(std::uint32_t* pVal) = 0;
    virtual ComResult get_NumOutputs(std::uint32_t* pVal) = 0;
    virtual ComResult get_Platform(std::int32_t* pVal) = 0;
    virtual ComResult doSelfTest(std::uint32_t Flags) = 0;
    virtual ComResult get_SelfTestResults(std::uint32_t* pVal) = 0;
    virtual ComResult getAxisPosition(std::uint32_t AxisIndex, double* Pos) = 0;
    // Axes is a count here, not a bit mask as in bufferLinear: 3 asks for axes 0, 1 and 2.
    virtual ComResult getAxisPositions(std::uint32_t Axes, double* Positions) = 0;  // eight slots
    virtual ComResult get_DriverMode(std::int32_t* pVal) = 0;
    virtual ComResult put_DriverMode(std::int32_t newVal) = 0;
    // Bit n of Axes selects axis n, and Position is indexed by axis number, not packed: a mask of
    // 4 uses element 2.
    virtual ComResult bufferLinear(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                                   const Variant& Position) = 0;
    // Carries a command id, unlike setOutput, which has none.
    virtual ComResult bufferOutput(std::uint32_t CmdID, std::uint32_t Which, VARIANT_BOOL On) = 0;
    virtual ComResult stopMotion(std::int32_t eType) = 0;
    virtual ComResult bufferLinearX(std::uint32_t CmdID, std::uint32_t Axes, double Feedrate, std::int32_t Mode,
                                    const double* Position) = 0;
    virtual ComResult get_LastCompletedID(std::uint32_t* pVal) = 0;
    virtual ComResult get_Idle(VARIANT_BOOL* pVal) = 0;
    virtual ComResult getInputs(std::uint64_t* State) = 0;
    virtual ComResult resetAxisPositions(std::uint32_t Axes) = 0;
    virtual ComResult get_FeedrateOverride(std::int32_t* pVal) = 0;
    virtual ComResult put_FeedrateOverride(std::int32_t newVal) = 0;
    virtual ComResult setSpindleSpeedValue(std::int32_t Value) = 0;
    virtual ComResult setBacklash(std::uint32_t Axes, const Variant& Dist, const Variant& Feed) = 0;
    virtual ComResult setBacklashX(std::uint32_t Axes, const double* Dist, const double* Feed) = 0;
    // Dist and Feed each need room for eight doubles, since the device decides which axes come
    // back.
    virtual ComResult getBacklash(std::uint32_t* Axes, double* Dist, double* Feed) = 0;
    virtual ComResult assignATCAxis(std::int32_t nAxis, double rEncoderSPU) = 0;
    virtual ComResult get_ATCEnabled(VARIANT_BOOL* pVal) = 0;
    virtual ComResult put_ATCEnabled(VARIANT_BOOL newVal) = 0;
    virtual ComResult bufferATCRelative(std::uint32_t CmdID, double rPos) = 0;
    virtual ComResult bufferATCAbsolute(std::uint32_t CmdID, double rPos) = 0;
    virtual ComResult getATCPosition(double* Pos) = 0;
    virtual ComResult bufferATCHome(std::uint32_t CmdID) = 0;
    virtual ComResult setOutput(std::int32_t Which, VARIANT_BOOL bOn) = 0;
    virtual ComResult bufferHomeAxis(std::uint32_t CmdID, std::int32_t Axis) = 0;
    virtual ComResult configureAxisHoming(std::int32_t Which, double FeedIn1, double FeedIn2, double FeedOut,
                                          double RetractDist, VARIANT_BOOL bHomeNegDir) = 0;
    virtual ComResult get_AxesHomed(std::uint32_t* pVal) = 0;
    virtual ComResult put_AxesHomed(std::uint32_t newVal) = 0;
    virtual ComResult setAxesHomed(std::uint32_t Axes, VARIANT_BOOL Homed) = 0;
    virtual ComResult get_Feedhold(VARIANT_BOOL* Hold) = 0;
    virtual ComResult put_Feedhold(VARIANT_BOOL newVal) = 0;
    virtual ComResult resetATCHomed() = 0;
    // The one value that can be read without a connected card.
    virtual ComResult getMagicNumber(std::int32_t* piMagicNum) = 0;
    // Gives the low 32 bits of the value that getSystemParm8 returns whole.
    virtual ComResult getSystemParm4(std::int32_t Parm, std::uint32_t* pParm) = 0;
    virtual ComResult setSystemParm4(std::int32_t Parm, std::uint32_t ParmVal) = 0;
    virtual ComResult getSystemParm8(std::int32_t Parm, std::uint64_t* pParm) = 0;
    virtual ComResult setSystemParm8(std::int32_t Parm, std::uint64_t ParmVal) = 0;
    virtual ComResult get_MicroSteps(std::int32_t* pVal) = 0;
    virtual ComResult put_MicroSteps(std::int32_t newVal) = 0;
    virtual ComResult assignATCAxis2(std::int32_t nAxis, double rEncoderSPU, std::int32_t eHomeInput,
                                     std::int32_t dwFlags) = 0;
};

// The event interface: no members; a connection point is offered, nothing is fired.
class IPravoEvents {
public:
    // The only interface id that find_connection_point accepts.
    static constexpr Guid kIid = Guid::from(kIidPravoEvents);
};

}  // namespace pravo
