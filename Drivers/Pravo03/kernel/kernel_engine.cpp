// The driver's engine object: a kernel-build COldPCIStepper over the device's
// registers, answering with NTSTATUS values.

#include "Drivers/Pravo03/kernel/kernel_device.h"
#include "PravoAPI/oldcard/old_pci_stepper.h"

namespace pravo03 {

namespace {

class OldCardEngine : public DriverEngine {
public:
    explicit OldCardEngine(RegisterAccess& registers) : device_(registers), engine_(&device_) {}
    // Removal puts the engine to driver mode 0 before it goes.
    ~OldCardEngine() override { engine_.setDriverMode(0); }

    std::uint32_t dispatch(StepCustomAction& block, std::uint32_t& reply) override {
        unsigned long length = 0;
        const pravo::HRESULT hr = engine_.dispatchRequest(&block, length);
        reply = static_cast<std::uint32_t>(length);
        if (hr >= 0) return STATUS_SUCCESS;
        return hr == pravo::kInvalidArg ? STATUS_INVALID_PARAMETER : STATUS_UNSUCCESSFUL;
    }
    void set_driver_mode(std::int32_t mode) override { engine_.setDriverMode(mode); }
    std::string state_name() override { return pravo::CStepper::getStateName(engine_.getState()); }
    bool command_current() override {
        pravo::CSLock lock(engine_.getEngineLock());
        return engine_.commandCurrent();
    }

private:
    pravo::CStepDevice device_;
    pravo::COldPCIStepper engine_;
};

}  // namespace

std::unique_ptr<DriverEngine> make_old_card_engine(RegisterAccess& registers) {
    return std::make_unique<OldCardEngine>(registers);
}

}  // namespace pravo03
