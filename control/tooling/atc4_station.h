#pragma once
// The four-station changer: a rack of four stations beside the table, each
// raised and lowered to hand a tool holder to the spindle, and the drawbar.
// This class keeps the taught station places, delays and options of its
// file ("ATC.CFG") and the checks every four-station kind shares; the kinds
// drive the hardware (simulated, parallel-port box).

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "control/kernel/machine/atc.h"

// The values of "ATC.CFG".
struct Atc4Config {
    std::array<double, 4> x{}, y{}, z{};
    double dx = 0, dz = 0, zRef = 0;
    uint32_t delayRaise = 0, delayRelease = 0, delayClamp = 0, delayShutoff = 0, delayPressure = 0;
    int pauseLowPress = 0, warnZNotHome = 0, debugM6 = 0;
};

// Reads "ATC.CFG" text: 1 read, 0 no "{" (nothing read), -1 no "}".
int atc4_config_parse(std::FILE* file, Atc4Config& config);
// Writes it byte for byte as the changer does (no line end after "}").
std::string atc4_config_text(const Atc4Config& config);

class CAtc4Station : public CATC {
public:
    CAtc4Station();

    // ---- the kinds' hardware ----------------------------------------------------
    virtual int IsStationUp(int station) = 0;
    // 1 when the station reports the new state.
    virtual int SetStationUp(int station, int up) = 0;
    virtual int IsToolInPosition() { return 1; }
    virtual int HasPortInterface() { return 0; }
    virtual void ClockUnlockLine(int /*level*/) {}
    virtual void ResetInterface() {}
    virtual int Unlock(int /*maxClocks*/) { return 1; }
    virtual int IsLocked() { return 0; }
    virtual int CheckInterface() { return 1; }
    virtual int SerializeExtra(std::FILE* /*file*/, int /*save*/) { return 1; }

    // Reads (0) or writes (1) the configuration file; 1 ok.
    int SerializeConfig(int save);
    // 1 when a station is up or the drawbar open (the operator was told).
    int CheckSafeState();

    // ---- overrides of the changer base ------------------------------------------------
    int Initialize() override;
    int CheckReadyToRun() override;
    int Configure() override;
    // The operate dialog of the stations and drawbar; 1 on OK.
    int Operate() override;
    int IsStationReady(int station) override;
    int IsAtChangeHeight(double x) override;
    int HasStationPositions() override { return 1; }
    int CanTeachStation(int station, std::string& reason) override;
    int SetStationPosition(int station, double x, double y, double z) override;
    int OnEndRun(ControlContext* ctx) override;
    int OnPersist(ControlContext* ctx, int save) override;

    bool IsTaught(int station) const;

    Atc4Config cfg;
    double safeMargin = 2.0;
    int dirty = 0;
    int raisedAtEnd = 0;
};
