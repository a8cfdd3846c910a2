#pragma once
// CNewPCIStepper: the engine's card layer for the second PCI card. Per
// channel a step rate, a distance and a control word, loaded through the
// 24-bit load-data register and a strobe per target; power outputs, two more
// output banks, a 40-bit input image, an encoder latch for a rotary
// tool-changer (ATC) axis and hardware E-stop latching. It also serves the
// ATC and micro-step commands 201 to 211.

#include <cstdint>

#include "PravoAPI/engine/stepper.h"

namespace pravo {

class CNewPCIStepper : public CStepper {
public:
    // The tool-changer axis' flags, as the server's ATCFLAGS pass them on.
    enum : std::uint32_t { ATCF_IS_FIXED_AXIS = 1, ATCF_HAS_ENCODER = 2 };
    // The name its assertions and traces give.
    static constexpr char kModule[] = "CNewPCIStepper";
    explicit CNewPCIStepper(CStepDevice* device);

    HRESULT dispatchRequest(pravo03::StepCustomAction* block, unsigned long& replyLength) override;
    void SetMotors(bool on) override;
    void SetSpindleSpeed(std::int32_t value) override;
    std::int32_t _doConfigureForMode(DRIVERMODE mode) override;
    std::uint32_t _doSelfTest(unsigned long flags) override;
    void ScanInputs(BitMap64& map) override;
    std::uint32_t GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining,
                                std::int32_t* extra, std::uint32_t* status) override;
    bool StillMoving(std::uint32_t axes) override;
    bool SetOutput(std::int32_t n, bool on) override;
    std::int32_t StartMotion(const std::int32_t* absSteps, std::uint32_t dirMask, std::uint32_t axes,
                             std::uint32_t mode) override;
    std::int32_t UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask, std::uint32_t axes) override;
    bool IsMotionInterrupted(std::uint32_t axes) override;
    void InvalidateProfile(bool ok) override;
    bool ReadyForMotion() override;

    // Register operations.
    void setClock(bool on);
    void setLDAT(std::uint32_t value);
    void latchLDAT(std::uint32_t value, std::uint32_t target);
    void latchClockControl(std::uint32_t word);
    void latchAxisRate(std::uint32_t axis, std::uint32_t value);
    void latchAxisDist(std::uint32_t axis, std::uint32_t value);
    void latchAxisControl(std::uint32_t axis, std::uint32_t value);
    std::uint32_t getClockCtlValue(bool thread);
    void setAxisDirNeg(std::uint32_t axis, bool on);
    void setPowerOutputs(std::uint8_t mask, bool on);
    void setMotorCurrent(std::uint32_t axis, bool high);
    std::uint32_t controlShadow(std::uint32_t axis) const { return controlShadows[axis & 7]; }
    std::uint16_t getMicroSteps() const { return microSteps; }

private:
    bool parked(std::uint32_t channel) const;
    std::uint32_t channelOf(std::uint32_t axis) const;
    void setBank(std::uint32_t reg, std::uint8_t& shadow, std::uint8_t mask, bool on);
    void setControlBit(std::uint32_t axis, std::uint32_t bit, bool on);
    void waitSteps(std::uint32_t ms);
    std::uint32_t readWord(std::uint32_t index);
    void readCounts(std::uint32_t* words);
    void checkLatchedEstop(std::uint64_t raw, std::uint64_t filtered, std::uint64_t delta, BitMap64 logical);
    void abandonDriveStart();

    // Commands 201 to 211.
    HRESULT assignAtcAxis(std::int32_t axis, CPVFloat encoderSpu, std::int32_t homeInput, std::uint32_t flags);
    HRESULT setAtcEnabled(std::uint32_t value);
    void handOverChannel(bool enabling);
    HRESULT bufferAtcMove(unsigned cmdId, CPVFloat amount, bool absolute);
    HRESULT queueAtcMove(unsigned cmdId, std::int32_t steps, bool homeSearch);
    void takeIndexPosition();
    void rearmIndex();
    HRESULT bufferAtcHome(unsigned cmdId);
    HRESULT setMicroSteps(std::uint32_t value);

    std::uint32_t controlShadows[8] = {};
    std::uint32_t clockShadow = 0xFFFFFFFFu;
    std::uint8_t powerShadow = 0, bank144 = 7, bank224 = 0, spindleShadow = 0;
    std::uint64_t rawInputs = 0, filteredInputs = 0;
    std::uint32_t latchWord = 0;
    std::int32_t atcAxis = -1;
    CPVFloat encoderSpu;
    std::int32_t atcHomeInput = 63;
    std::uint32_t atcFlags = 0;
    std::uint8_t atcEnabled = 0;
    bool homedFromIndex = false;
    bool motorEnablePending = false;
    // Channel 0's drive start pulse when it runs over beats ahead of a move:
    // the line is low, then high again, each for kDriveStartHoldMs from
    // `driveStartTick`; Done until SetMotors(true) enables the drives.
    enum class DriveStart { None, LineLow, LineHigh, Done };
    static constexpr std::int32_t kDriveStartHoldMs = 50;
    DriveStart driveStart = DriveStart::None;
    std::uint32_t driveStartTick = 0;
    std::uint16_t microSteps = 8;
};

}  // namespace pravo
