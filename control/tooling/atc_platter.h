#pragma once
// The platter changer ("ATCType" "12Tool-PV"): a round platter of tool
// holders that swings out under the spindle (output 112) and turns on its
// own stepper axis so that the wanted holder is under the spindle; the
// spindle moves down to leave or take a tool while the drawbar opens or
// clamps. On the stepper back-end it reaches the card through the stepper
// changer link; on the simulation back-end (no link) it runs in memory.

#include <cstdint>
#include <string>

#include "control/kernel/machine/atc.h"
#include "control/kernel/core/queue_node.h"
#include "control/tooling/stepper_changer_link.h"

class CAtcPlatterPV : public CATC {
public:
    CAtcPlatterPV();

    int Initialize() override;
    int CheckReadyToRun() override;
    int CheckClearance() override;
    // The operate dialog of the platter; 1 on OK.
    int Operate() override;
    int IsSpindleTurning() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    int IsDrawbarOpen() override;
    int SetDrawbar(int open) override;
    int OnEndRun(ControlContext* ctx) override;
    int OnPersist(ControlContext* ctx, int save) override;
    // Further settings of a derived kind.
    virtual int PersistExtra(const std::string& file, int save);
    // "The Draw Bar must be Clamped." and 1 when the drawbar is open.
    virtual int CheckClear();

    void SetPlatterExtended(bool on);
    bool IsPlatterExtended() const;
    bool IsInput130On() const;
    // The platter axis takes part in the card's moves (stepper only).
    void SetATCEnabled(bool on);

    // The stepper device's link, or null when the changer runs as on the
    // simulation back-end.
    StepperChangerLink* Link() const;
    // The handler of the callbacks that turn the platter.
    CommandHandler PlatterTurnHandler() const;

    // [Settings] of the changer's file.
    int airBlastDelay = 300;       // ms
    int spindleStopDelay = 0;      // ms
    int platterExtendDelay = 500;  // ms
    double z = 0;                  // height the spindle rises to with or without a tool
    double dz = 1.5;               // depth below z where the drawbar grips or releases
    double holderFeedrate = 40.0;
    // [ATCConfig] of the machine settings: the platter axis.
    double axisSpu = 250.0, encoderSpu = 10000.0, accel = 0.005;
    double baseFeed = 0.01, maxFeed = 4.0;  // per minute
    double minDist = 0.004, maxDist = 2.0;

protected:
    // A kind of platter whose "Holder Feedrate" has another default.
    explicit CAtcPlatterPV(double holderFeedDefault);
    // [Settings] of the changer's file; 0 (and the operator told) when the
    // file is not usable.
    int LoadSettings();

private:
    double holderFeedDefault_ = 40.0;
    void ReadAxisSettings();
    void ConfigureAxis();
    bool OnStepper() const;
};

// The platter sequence and its step callback (value = code x 65536 + argument:
// 1 drawbar, 2 extend the platter, 3 enable the platter axis).
int32_t atc_platter_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t atc_platter_step(void* first, void* second, int32_t message);
enum PlatterStepCode : uint32_t { PLATTER_DRAWBAR = 1, PLATTER_EXTEND = 2, PLATTER_AXIS = 3 };
// The simulation's handler of the platter-turning callbacks: nothing turns.
int32_t atc_platter_turn_sim(void* first, void* second, int32_t message);
// Buffers one platter turn on the card: holder / stations through
// bufferATCAbsolute, a negative holder (home the platter) through
// bufferATCHome. Throws PravoCallFailed when the call fails.
void atc_platter_buffer_turn(IPravo& api, uint32_t commandId, int32_t holder, int stations);
