#pragma once
// The lathe's indexing turret driven as an extra axis ("ATCType"
// "LatheTurret"): on the simulation back-end it indexes in memory. A tool
// change advances the turret to the new tool's station, backs it up onto its
// stop and makes that station current; the turret is homed by MDI lines.

#include <cstdint>
#include <string>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/stepper_changer_link.h"

struct BlockList;
struct CommandBlock;
struct ExecEngine;
struct ControlContext;
struct InterpreterContext;

namespace lathe {

// The station count of a turret's configuration file: [Settings]
// "NumHolders", where none, 0 or less, or more than 32 give 2.
int turret_station_count(const std::string& configFile);

// Tool 0, the empty position, is what the M6 homes a turret with, whether
// the library defines a tool 0 or not: where the T word selects at once (a
// verify run, an estimate) T0 passes as the M6 takes it on the machine.
bool turret_selects_tool(CATC& changer, int tool);

class CATCPVTurret : public CATC {
public:
    int Initialize() override;
    int CheckReadyToRun() override;
    // The operate window, when the program's windows installed one.
    int Operate() override;
    // The configuration window (dialog 181), when the program's windows
    // installed one; else the configuration stands as it is.
    int Configure() override;
    int IsSpindleTurning() override;
    int GetColletState() override { return COLLET_NO_SENSOR; }
    bool SelectsTool(int tool) override { return turret_selects_tool(*this, tool); }

    bool IsHomed() const { return homed_; }
    // Clearing it on the stepper card also re-arms the card's home index.
    void SetHomed(bool homed);
    // True when the turret is an axis of the stepper card (not simulated).
    bool OnStepper() const;
    // False on the simulation; else whether the card is still moving.
    bool IsBusy() const;

    // [ATCConfig]: the turret axis.
    double axisSpu = 250.0, encoderSpu = 10000.0, accel = 0.005;
    double baseFeed = 0.01, maxFeed = 4.0;  // per minute
    double minDist = 0.004, maxDist = 2.0;
    // [Turret]: the moves of a change.
    double distPerTool = 0.125, extraDist = 0.025;
    double backupDist = 1.0 / 35, t1BackupDist = 1.0 / 12, extraBackupDist = 0.001;
    double advanceFeed = 20.0, backupFeed = 5.0, extraBackupFeed = 1.0;

    // The travel of a turret move: mode 0 advance, 1 backup, 2 extra backup.
    double MoveDistance(int mode, int fromStation, int toStation) const;
    double MoveFeed(int mode) const;

private:
    void ReadSettings();
    void ConfigureStepperAxis();
    bool homed_ = false;
};

// The card's move for one turret step (mode 0 advance, 1 backup, 2 extra
// backup): by the turret's settings while the run-time table holds a tool in
// station 0, else the advance seeks home and the backups are short.
TurretMoveRequest stepper_turret_move(const CATCPVTurret& turret, int mode, int fromStation, int toStation);

// What the operator chose when asked to home the turret before a run.
enum class TurretHomeChoice { Cancel, Home, HomeThenStation };
// Asks with the turret's current station (1-based); the program's windows
// install the set-home dialog. Without one (ncrun) the turret is homed.
using TurretHomePrompt = TurretHomeChoice (*)(int station);
void set_turret_home_prompt(TurretHomePrompt prompt);
// The operate window of the turret (dialog 179); none without windows.
using TurretOperateWindow = int (*)(ControlContext* ctx);
void set_turret_operate_window(TurretOperateWindow window);

// The turret configuration window (dialog 181), shared by both turret kinds;
// none without windows.
using TurretConfigureWindow = int (*)(ControlContext* ctx);
void set_turret_configure_window(TurretConfigureWindow window);
int configure_turret(ControlContext* ctx);

// The M6 of a turret (message kinds 0 interpret, 2 queue, 3 after): an
// InterpError, or 2049 when nothing is to be done.
int32_t turret_m6_action(int32_t phase, InterpreterContext* interp, BlockList* output);
// The tool-change sequence's generator; without an engine it frees the change.
int32_t turret_change_sequence(ExecEngine* engine, CommandBlock* sequence);

// Homes the turret through MDI lines: a message, "M6T0", and with a station
// "M6T%d" of the tool held there. The MDI run's result.
int turret_locate_home(ControlContext* ctx, int station);
// The lines turret_locate_home runs.
std::string turret_home_lines(const CATC& changer, int station, const std::string& message);

// Registers "LatheTurret" and makes the turret's M6 the automatic changers' one.
void install_lathe_turrets();

}  // namespace lathe
