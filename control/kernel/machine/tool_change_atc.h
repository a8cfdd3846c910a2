#pragma once
// The tool changer as the kernel sees it: the base class that every changer
// kind derives from, and a registry of changer kinds by their configuration
// name ("ATCType"). The plain CATC is the changer of a machine without one.
//
// An active changer takes part in ten operations of the controller (run
// start and end, close, fault text, link check, jog entry, configuration
// save, spindle permission, persistence, run-from-line positioning) by
// patching the context's own copy of the back-end's operations table, and
// answers the T word.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/controller_ops.h"

struct ControlContext;
struct InterpreterContext;
struct BlockList;

// Station numbers with a meaning of their own.
constexpr int ATC_STATION_UNKNOWN = 0xffff;  // the station at the spindle is not determined
constexpr int ATC_STATION_NONE = 4096;       // the spindle holds no changer tool
constexpr int ATC_MAX_STATIONS = 40;

// What the collet reports (GetColletState).
enum ColletState : int { COLLET_EMPTY = 0, COLLET_HOLDING = 1, COLLET_OPEN_OR_UNKNOWN = 2, COLLET_NO_SENSOR = 3 };

class CATC {
public:
    // The changer of the context's configuration: station count from
    // "SimATCNumHolders" (default 4, kept in 0..40), configuration file from
    // "ATCConfigFile" (default "ATC.CFG") found among the machine files.
    CATC();
    virtual ~CATC();
    CATC(const CATC&) = delete;
    CATC& operator=(const CATC&) = delete;

    // Registers the T word, decides whether the changer is active (CAP_ATC or
    // the "SIMATC" switch), initialises it and, when active, hooks the ten
    // operations. 0 when Initialize failed: the changer then stays inactive
    // and hooks nothing.
    int Attach(ControlContext* ctx);

    // ---- the operations each kind may override -------------------------------
    virtual int Initialize() { return 1; }
    // Nonzero when a (real) run may start.
    virtual int CheckReadyToRun() { return 1; }
    // Nonzero when the changer is clear for homing.
    virtual int CheckClearance() { return 1; }
    // Empties stations whose tool the library no longer holds there; 1 when
    // nothing changed.
    virtual int ValidateStations();
    virtual int Configure() { return 1; }
    virtual int CanOperate();
    virtual int Operate();
    virtual int CanConfigure() { return CanOperate(); }
    virtual int IsStationReady(int /*station*/) { return CanOperate(); }
    virtual int SetConfigVerified(int verified) {
        configVerified = verified;
        return 1;
    }
    virtual int IsAirPressureOk() { return 1; }
    virtual int IsSpindleTurning();
    virtual int GetColletState() { return COLLET_OPEN_OR_UNKNOWN; }
    virtual int IsDrawbarOpen() { return 0; }
    virtual int SetDrawbar(int /*open*/) { return 1; }
    virtual int IsAtChangeHeight(double /*position*/) { return 0; }
    virtual int HasStationPositions() { return 0; }
    // Nonzero when the machine itself told the changer where it stands: the
    // restore of the tool state then keeps that station.
    virtual int ReportsItsStation() { return 0; }
    virtual int CanTeachStation(int /*station*/, std::string& /*reason*/) { return 1; }
    virtual int SetStationPosition(int /*station*/, double /*x*/, double /*y*/, double /*z*/) { return 0; }
    // The changer's part of the hooked operations; the base calls the saved
    // operation (1 when there was none).
    virtual int OnBeginRun(ControlContext* ctx);
    virtual int OnEndRun(ControlContext* ctx);
    virtual int OnClose(ControlContext* ctx);
    virtual int OnPersist(ControlContext* ctx, int save);
    virtual int OnFaultText(ControlContext* ctx, std::string& text);
    virtual int OnCommCheck(ControlContext* ctx, int value);
    virtual int OnEnterJog(ControlContext* ctx);
    virtual int OnSaveConfig(ControlContext* ctx);
    virtual int OnSpindleEnabled(ControlContext* ctx);
    virtual int OnStartPosition(ControlContext* ctx, int32_t* result);
    // The T word (interpreter action group 1, code 3).
    virtual int32_t OnToolWord(int32_t phase, InterpreterContext* interp, BlockList* output);
    // Whether a T word that selects at once (a verify run, an estimate, a
    // manual change) may take this tool: one the library defines.
    virtual bool SelectsTool(int tool);

    // ---- station tables --------------------------------------------------------
    int GetStationTool(int station) const;
    int SetStationTool(int station, int tool);
    int GetRunStationTool(int station) const;
    int SetRunStationTool(int station, int tool);
    int GetCurrentStation() const { return currentStation_; }
    int SetCurrentStation(int station);
    int GetRunStation() const { return runStation_; }
    int SetRunStation(int station) {
        runStation_ = station;
        return 1;
    }
    void ClearStationTables();
    // A copy of the changer's configuration-file path.
    std::string GetConfigFile() const { return configFile_; }

    bool active = false;
    int directMode = 0;  // nonzero around the kernel's MDI runs
    int m06Skipped = 0;  // an M6 met while positioning for a run from a line
    int configVerified = 0;
    SequenceGenerator sequenceGenerator = nullptr;  // the kind's tool-change sequence
    int stationCount = 0;
    uint8_t manualChange = 0;  // the operator changes tools (drawbar kinds)

protected:
    ControlContext* ctx_ = nullptr;
    // The operations as they were before Attach hooked them (only the ten
    // hooked entries are used).
    ControllerOps saved_{};

private:
    void InstallHooks();
    void RemoveHooks();

    std::array<int16_t, ATC_MAX_STATIONS> stationTools_{};
    std::array<int16_t, ATC_MAX_STATIONS> runStationTools_{};
    int currentStation_ = ATC_STATION_UNKNOWN;
    int runStation_ = 0;
    std::string configFile_;
    ControllerOps* hooked_ = nullptr;  // the table the hooks were written into
};

// Nonzero when the context has a changer and it is active.
int atc_is_active();
// Nonzero when the changer is active and not of a manual-change kind.
int atc_is_automatic();

using AtcFactory = std::function<std::unique_ptr<CATC>()>;
// Registers the changer kind for an "ATCType" name (matched without case).
void atc_register_type(const std::string& name, AtcFactory factory);
// The changer of that name, or null when none matches or its kind is not
// built into this program yet.
std::unique_ptr<CATC> atc_create_by_type(const std::string& name);
// The names the simulation recognises.
const std::vector<std::string>& atc_known_type_names();
