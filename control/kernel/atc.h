#pragma once
// The tool changer as the kernel sees it: the base class that every changer
// kind derives from, and a registry of changer kinds by their configuration
// name ("ATCType"). The plain CATC is the changer of a machine without one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ControlContext;

class CATC {
public:
    CATC() = default;
    virtual ~CATC() = default;
    CATC(const CATC&) = delete;
    CATC& operator=(const CATC&) = delete;

    // Binds the changer to the context; it becomes active when the machine
    // enables a changer (CAP_ATC) or the command line holds "SIMATC". An
    // active changer then takes over its operation slots. 0 when its own
    // initialisation fails (it then stays inactive).
    int Attach(ControlContext* ctx);

    // Nonzero when a run may start.
    virtual int CanRun() { return 1; }
    // 1 or 3 when the station tables are valid.
    virtual int GetState() { return state_; }
    virtual void Refresh() {}
    // 1 when the changer is clear for homing.
    virtual int CheckClearance() { return 1; }
    // A copy of the changer's configuration-file path ("" for none).
    virtual std::string GetConfigFile() const { return configFile_; }

    int GetStationTool(int station) const;
    void SetStationTool(int station, int tool);
    // 0xFFFF: no known station.
    void SetCurrentStation(int station) { currentStation_ = station; }
    int GetCurrentStation() const { return currentStation_; }
    void ClearStations();

    bool active = false;
    uint8_t manualChange = 0;  // only a manual drawbar
    int stationCount = 0;
    int directMode = 0;  // nonzero around the kernel's MDI runs

protected:
    // The changer's own set-up; 0 on failure.
    virtual int Initialize(ControlContext*) { return 1; }
    // Wraps the operation slots of the table in force with the changer's own.
    virtual void InstallOperations(ControlContext*) {}

    ControlContext* ctx_ = nullptr;
    int state_ = 1;
    int currentStation_ = 0xFFFF;
    std::string configFile_;
    std::vector<int> stationTools_;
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
