/*
 * Passes the back-end's calls to a controller object that a heap record owns and that the inline
 * accessors reach through that record. Create comes first: a forwarder that goes through the
 * controller has nothing to call until it has returned 0. Values read from the library come back
 * through pointer parameters while the return value carries the status, so a caller tests the
 * status before it uses the value. The static members stand outside this path and need no wrapper
 * object.
 */
#pragma once
// `CNMWrapper`: the NextMove back-end's one way into the NextMove motion
// library. It creates the process's single controller object for the
// configured card and forwards each operation the back-end uses, turning the
// back-end's doubles, 32-bit integers and flags into the library's floats
// and 16-bit values. Every forwarder returns the library status widened
// with its sign (0 = success). The forwarders take no lock: the device
// object calls them under its card lock.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "control/nextmove/controller.h"

namespace nextmove {

class CNMWrapper {
public:
    CNMWrapper();
    virtual ~CNMWrapper();
    // Not copyable, because record_ is the sole owner of the controller and two wrappers must not
    // destroy the same one.
    CNMWrapper(const CNMWrapper&) = delete;
    CNMWrapper& operator=(const CNMWrapper&) = delete;

    // Kind 0: the PCI card (number 0); nonzero: the ISA card at `address`.
    // 0, or E_FAIL when the object could not be made.
    int32_t Create(int32_t card_kind, int32_t address);
    // Lends the controller without giving up ownership, so the pointer must not outlive the
    // record. It can be null, but record_ itself is followed unchecked and has to exist.
    CController* Library() const { return record_->controller.get(); }
    // The one library object of the process (null before Create).
    static CController* ProcessLibrary();

    static int32_t RequiredFirmwareVersion() { return 1208; }
    static bool IsFirmwareCompatible(int32_t version, const std::string& configured_list);

    int32_t GetFirmwareVersion(int32_t* version);
    int32_t DownloadFirmware(const std::filesystem::path& file);
    int32_t StopProgram();
    int32_t IsProgramRunning(int32_t* running);
    int32_t DownloadProgram(const std::filesystem::path& file);
    int32_t RunProgram(int32_t timeout_ms);
    int32_t GetSystemInfo(int32_t index, int32_t* value);
    int32_t CancelAll();
    int32_t CancelAxis(int32_t axis);
    int32_t WriteSharedValue(int32_t index, double value);
    // The double has no more than float precision, as the value crosses the library as a float: a
    // whole number above 16777216 may come back rounded, 16777217 as 16777216.
    int32_t ReadSharedValue(int32_t index, double* value);
    int32_t ReadDprFloat(int32_t address, double* value);
    int32_t WriteDprFloat(int32_t address, double value);
    int32_t ReadDpr(int32_t address, uint32_t* value);
    int32_t ReadDprShort(int32_t address, uint16_t* value);
    int32_t GetIdle(int32_t axis, int32_t* idle);
    int32_t GetVelocity(int32_t axis, double* velocity);
    int32_t SetStopState(int32_t axis, int32_t state);
    int32_t SetPosition(int32_t axis, double position);
    int32_t GetPosition(int32_t axis, double* position);
    int32_t SetParam38(int32_t axis, int32_t value);
    int32_t SetParam36(int32_t axis, int32_t value);
    int32_t GetMoveBufferID(int32_t axis, int32_t* id);
    int32_t SetMoveBufferID(int32_t axis, int32_t id);
    int32_t Go(int32_t axis);
    int32_t GetParam275(int32_t axis, int32_t* value);
    int32_t SetStopInput(int32_t axis, int32_t input);
    int32_t SetLatchInput(int32_t axis, int32_t input);
    int32_t SetLatchMode(int32_t axis, int32_t mode);
    int32_t GetActiveInputLevels(int32_t* levels);
    int32_t SetActiveInputLevels(int32_t levels);
    int32_t SetParam152(int32_t axis, bool on);
    int32_t SetFeedOverride(int32_t axis, double percent);
    int32_t SetFeedrate(int32_t axis, double rate);
    int32_t SetParam81(int32_t axis, int32_t value);
    int32_t MoveArc(int32_t axis1, int32_t axis2, double centre1, double centre2, double angle);
    // `axes` and `positions` are parallel arrays of `count` entries, positions[i] belonging to
    // axes[i]. Nothing else carries their length, so both must really hold that many.
    int32_t MoveVector(int32_t count, const int32_t* axes, const double* positions);
    int32_t MoveRelative(int32_t axis, double distance);
    int32_t GetParam189(int32_t axis, double* value);
    int32_t SetParam191(int32_t axis, double value);
    int32_t SetParam186(int32_t axis, double value);
    int32_t SetParam184(int32_t axis, int32_t value);
    int32_t SetHomeInput(int32_t axis, int32_t input);
    int32_t SetParam157(int32_t axis, double value);
    int32_t SetSpeed(int32_t axis, double speed);
    int32_t SetParam261(int32_t axis, int32_t value);
    int32_t SetParam257(int32_t axis, int32_t value);
    int32_t SetDigitalOutput(int32_t index, bool on);
    int32_t SetAdcMode(int32_t channel, int32_t mode);
    int32_t SetAxisConfig(int32_t axis, int32_t kind);
    int32_t SetParam255(int32_t axis);
    int32_t SetActiveOutputLevels(int32_t levels);
    int32_t SetParam274(int32_t axis, int32_t value);
    int32_t SetParam110(int32_t axis, int32_t value);
    int32_t SetParam250(int32_t axis, int32_t value);
    int32_t SetParam378(int32_t axis, int32_t value);
    int32_t SetParam368(int32_t axis, double value);
    int32_t SetScale(int32_t axis, double scale);
    int32_t SetKDeriv(int32_t axis, double gain);
    int32_t SetKProp(int32_t axis, double gain);
    int32_t SetKInt(int32_t axis, double gain);
    int32_t SetKIntRange(int32_t axis, double range);
    int32_t SetAccel(int32_t axis, double accel);
    int32_t SetDecel(int32_t axis, double decel);
    int32_t SetFollowErrorLimit(int32_t axis, double limit);
    int32_t SetKVel(int32_t axis, double gain);
    int32_t SetKVelFF(int32_t axis, double gain);
    int32_t SetLimitInputA(int32_t axis, int32_t input);
    int32_t SetLimitInputB(int32_t axis, int32_t input);
    int32_t SetNodeRelay(int32_t node, int32_t state);
    int32_t SetNodeRelayMode(int32_t node, int32_t mode, int32_t kind);
    int32_t SetParam314(int32_t axis, int32_t mode);
    int32_t GetParam313(int32_t axis, int32_t* value);
    // Takes floats directly, unlike the setters with a double. The signature gives no table
    // length, so the caller has to know how many entries are read.
    int32_t SetParam317(int32_t axis, const float* table1, const float* table2);
    int32_t SetParam312(int32_t channel, double value);
    int32_t SetParam316(int32_t channel, double value);
    int32_t SetCanNodeType(int32_t node, int32_t type);
    int32_t ReadCanInputs(int32_t node, int32_t* inputs);
    int32_t WriteCanOutputs(int32_t node, int32_t word, int32_t value);
    int32_t ReadCanOutputs(int32_t node, int32_t* outputs);
    // The 104 is not enforced: an array parameter is only a pointer to the compiler. The caller
    // must supply at least 104 bytes here, and likewise for WriteSystemBlock.
    int32_t ReadSystemBlock(uint8_t block[104]);
    int32_t WriteSystemBlock(const uint8_t block[104]);
    int32_t SetDriveEnable(bool on);
    int32_t GetDriveEnable(int32_t* on);
    int32_t ResetAxis(int32_t axis);
    int32_t EnableAxis(int32_t axis);
    int32_t DisableAxis(int32_t axis);
    int32_t SetParam250On(int32_t axis);
    int32_t SetParam250Off(int32_t axis);
    int32_t SetParam324(int32_t axis);
    int32_t SetParam322(int32_t axis, int32_t speed);
    int32_t SetDacOutput(int32_t channel, int32_t count);
    int32_t GetParam118(int32_t axis, double* value);
    int32_t GetAxisError(int32_t axis, int32_t* error);
    int32_t GetAxisMode(int32_t axis, int32_t* mode);
    int32_t GetAxisStatus(int32_t axis, int32_t* status);
    int32_t SetParam439(int32_t axis, int32_t value);

private:
    // Keeps the controller and the state that goes with it together, so that both end when record_
    // is released.
    struct Record {
        std::unique_ptr<CController> controller;
        int16_t io_bank = 0;
    };

    // Unlike Library() this cannot report a missing controller: it dereferences both pointers, so
    // calling it before a successful Create is undefined behaviour. It is const yet returns a
    // mutable reference, since constness does not pass through a unique_ptr.
    CController& lib() const { return *record_->controller; }

    // Zero is also the PCI kind of Create, so a zero here does not tell whether Create has run.
    int32_t card_kind_ = 0;
    std::unique_ptr<Record> record_;
};

}  // namespace nextmove
