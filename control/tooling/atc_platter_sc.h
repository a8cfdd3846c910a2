#pragma once
// The platter changer of the networked back-end ("ATCType" "12Tool-SC"): a
// round platter of tool holders that swings in under the spindle (output 98
// in, 99 out) and turns forward (96) or in reverse (97) from holder to
// holder; the controller reports each holder reaching the spindle (input
// 135) and the home holder 0 (input 130). The changer follows the turning
// itself in the device's input pass. It shares the stepper platter's
// settings and ready check; the device is reached through the networked
// changer link.

#include <atomic>
#include <cstdint>

#include "control/kernel/core/controller_ops.h"
#include "control/tooling/atc_platter.h"
#include "control/tooling/networked_changer_link.h"

class CAtcPlatterSC : public CAtcPlatterPV {
public:
    // Inputs and outputs of the platter.
    enum : int {
        OUT_FORWARD = 96,
        OUT_REVERSE = 97,
        OUT_IN = 98,
        OUT_OUT = 99,
        IN_HOME = 130,
        IN_IS_IN = 133,
        IN_IS_OUT = 134,
        IN_IN_POSITION = 135,
        IN_DRAWBAR_CLOSED = 136,
        IN_DRAWBAR_OPEN = 137,
        IN_DRAWBAR_BUTTON = 138,
    };

    CAtcPlatterSC();
    ~CAtcPlatterSC() override;

    int Initialize() override;
    int CheckClearance() override { return 1; }
    int IsSpindleTurning() override;
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int OnEndRun(ControlContext* ctx) override;
    int OnPersist(ControlContext* ctx, int save) override;
    // The not-ready message: 1 (and the operator told) when the drawbar is
    // open or the platter is not in at a holder.
    int CheckClear() override;

    void SetPlatterIn(bool in);
    // Starts the platter turning the short way to `holder` (0-based).
    void RotateTo(int holder);
    // One input pass of the device: follows the platter from holder to holder.
    void TrackInputs();
    // The abort of the back-end, after the platter's outputs are off.
    int Abort(ControlContext* ctx);
    // Stores the lower tool-change height and writes it to the changer's file.
    void SetLowerZ(double z);

    bool PositionKnown() const { return positionKnown_.load() != 0; }
    int CurrentHolder() const { return currentHolder_.load(); }
    // The holder the platter turns to; negative while the position is not
    // determined.
    int TargetHolder() const { return targetHolder_.load(); }
    // Done turning: the position is known and the target reached.
    bool AtTarget() const;
    bool InputOn(int input) const;
    bool OutputOn(int output) const;

private:
    NetworkedChangerLink* Link() const;
    void SetOutput(int output, bool on);
    void InstallHooks(NetworkedChangerLink* link);
    void RemoveHooks();
    int Holders() const { return stationCount > 0 ? stationCount : 1; }

    int (*savedAbort_)(ControlContext*) = nullptr;
    ControllerOps* abortTable_ = nullptr;
    NetworkedChangerLink* hookedLink_ = nullptr;
    NetworkedChangerLink::InputHook savedHook_;
    std::atomic<int> positionKnown_{0};
    std::atomic<int> currentHolder_{0};
    std::atomic<int> targetHolder_{0};
    // The inputs as the previous input pass saw them (edges).
    bool wasInPosition_ = false, wasIn_ = false, wasOut_ = false;
};

// The platter's tool-change sequence and its step callbacks (value = code x
// 65536 + argument): code 1 the drawbar (1 open, 0 closed), code 2 the
// platter (1 out, 0 in), both waiting for their sensors; the rotate step
// (argument: holder, or one outside the holders to wait for the turn).
int32_t atc_platter_sc_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t atc_platter_sc_wait(void* first, void* second, int32_t message);
int32_t atc_platter_sc_rotate(void* first, void* second, int32_t message);
enum PlatterScWait : uint32_t { PLATTER_SC_DRAWBAR = 1, PLATTER_SC_PLATTER = 2 };
