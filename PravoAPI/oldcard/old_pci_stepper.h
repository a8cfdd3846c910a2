#pragma once
// COldPCIStepper: the engine's card layer for the first PCI card: two 8254
// timers (per motor a rate counter in mode 2 making the step pulses and a
// distance counter in mode 0 counting the steps left), output ports A, B and
// C, the input port and the spindle-value register, all reached as byte
// registers through the device.

#include <atomic>
#include <cstdint>

#include "PravoAPI/engine/stepper.h"

namespace pravo {

class COldPCIStepper : public CStepper {
public:
    // The name its assertions and traces give.
    static constexpr char kModule[] = "COldPCIStepper";
    explicit COldPCIStepper(CStepDevice* device);

    void SetMotors(bool on) override;
    void SetSpindleSpeed(std::int32_t value) override;
    std::int32_t _doConfigureForMode(DRIVERMODE mode) override;
    std::uint32_t _doSelfTest(unsigned long flags) override;
    void ScanInputs(BitMap64& map) override;
#if PRAVO_KERNEL_BUILD
    void ScanOutputs(BitMap64& map) override;
#endif
    std::uint32_t GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining,
                                std::int32_t* rateCounts, std::uint32_t* status) override;
    bool StillMoving(std::uint32_t axes) override;
    bool SetOutput(std::int32_t n, bool on) override;
    std::int32_t StartMotion(const std::int32_t* absSteps, std::uint32_t dirMask, std::uint32_t axes,
                             std::uint32_t mode) override;
    std::int32_t UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask, std::uint32_t axes) override;
    void InvalidateProfile(bool ok) override;

    void SetCardAddress(std::uint32_t base);
    std::uint8_t SetPortA(std::uint8_t value);
    std::uint8_t SetPortB(std::uint8_t value);
    std::uint8_t SetPortC(std::uint8_t value);
    void UpdatePortA();
    void UpdatePortB();
    void UpdatePortC();
    void SetPortS(std::uint8_t value);
    bool UpdateAll();
    void InvalidateBuffer();
    bool BufferData(bool on);
    void SetDir(std::uint32_t axis, bool on);
    void SetClock(bool on);
    void SelectResonanceRange(std::uint32_t axis, bool on);
    void InputAxisInfo(std::uint32_t axes, std::uint32_t what, std::int32_t* distanceCounts, std::int32_t* rateCounts,
                       std::uint8_t* statusBytes);

    static std::uint8_t divisorCode(std::int32_t divisor);

private:
    void loadCounter(std::uint32_t reg, std::uint16_t count);
    std::uint32_t readWriteTest();
    std::uint32_t counterTimerTest(bool& interrupted);
    std::uint8_t readCount(std::uint32_t reg, std::uint16_t* count);

    // Register indexes.
    std::uint32_t rateReg[3] = {}, rateControl = 0, distReg[3] = {}, distControl = 0;
    std::uint32_t portBReg = 0, portCReg = 0, portAReg = 0, spindleReg = 0;

    std::uint8_t portA = 0, portB = 0, portC = 0;
    std::uint8_t portAWritten = 0, portBWritten = 0, portCWritten = 0;
    std::uint8_t spindleValue = 0xFE, spindleWritten = 0;
    std::atomic<std::int32_t> buffering{0};
    std::uint8_t inputPrevious = 0, inputDebounced = 0;
    std::int32_t distanceSeen[3] = {};
};

}  // namespace pravo
