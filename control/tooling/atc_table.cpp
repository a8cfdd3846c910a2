/*
 * Holds the settings and taught holder places of a table changer, reads them from its
 * configuration file and decides whether a run may start. Initialize sizes the holder list before
 * LoadSettings fills it by index, and sets the sequence generator once loading has succeeded or
 * was skipped for an inactive changer. A holder counts as taught when its Z is not zero, which
 * both the run check and the station check rely on. Teaching a holder changes the list in memory
 * and writes that holder's section straight away.
 */
#include "control/tooling/atc_table.h"

#include <cmath>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "platform/profile/profile_file.h"

namespace {

using atc_io::kMaxHolders;
constexpr int kDefaultTableHolders = 2;

constexpr double kNotSet = 1e-6;

std::string holder_section(int i) { return "Holder_" + std::to_string(i); }

// Writes at most six significant digits: 123.45678 is stored as 123.457.
std::string g_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

CAtcTable::CAtcTable() { stationCount = kDefaultTableHolders; }

// A missing Z entry loads as 0, so an untaught holder needs no flag of its own. An index outside
// the list counts as untaught.
bool CAtcTable::IsTaught(int holder) const {
    return holder >= 0 && holder < static_cast<int>(holders.size()) && std::fabs(holders[holder].z) >= kNotSet;
}

bool CAtcTable::IsSide(int holder) const {
    return holder >= 0 && holder < static_cast<int>(holders.size()) && std::fabs(holders[holder].dx) > kNotSet;
}

// An index outside the list gets a shared holder with default values. A reference to a real holder
// lasts until Initialize fills the list anew.
const TableHolder& CAtcTable::Holder(int holder) const {
    static const TableHolder none{};
    return holder >= 0 && holder < static_cast<int>(holders.size()) ? holders[holder] : none;
}

int CAtcTable::Initialize() {
    stationCount = platform::ProfileFile(GetConfigFile()).GetInt("Settings", "NumHolders", kDefaultTableHolders);
    // A count of 0, or one above kMaxHolders, falls back to 2 before it sizes the list.
    if (stationCount < 1 || stationCount > kMaxHolders) stationCount = kDefaultTableHolders;
    holders.assign(static_cast<std::size_t>(stationCount), TableHolder{});
    if (active && !LoadSettings()) {
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    sequenceGenerator = atc_table_sequence;
    return 1;
}

int CAtcTable::LoadSettings() {
    const std::string file = GetConfigFile();
    const platform::ProfileFile profile(file, "Settings");
    dz = profile.GetDouble("Settings", "DZ", 0);
    zRef = profile.GetDouble("Settings", "Z Ref", 0);
    zInsertDelta = profile.GetDouble("Settings", "Z Insert Delta", 0);
    delayDrawbar = profile.GetInt("Settings", "Delay Drawbar", 300);
    holderFeedrate = profile.GetDouble("Settings", "Holder Feedrate", 40.0);
    pauseLowPress = profile.GetBool("Settings", "Pause LowPress", true) ? 1 : 0;
    delayPressure = profile.GetInt("Settings", "Delay Pressure", 3000);
    airBlastDelay = profile.GetInt("Settings", "Air Blast Delay", 300);
    spindleStopDelay = profile.GetInt("Settings", "SpindleStopDelay", 0);
    for (int i = 0; i < stationCount; ++i) {
        const std::string section = holder_section(i);
        TableHolder& h = holders[static_cast<std::size_t>(i)];
        h.x = profile.GetDouble(section, "X", 0);
        h.y = profile.GetDouble(section, "Y", 0);
        h.z = profile.GetDouble(section, "Z", 0);
        h.dx = profile.GetDouble(section, "DX", 0);
    }
    // A file without its two heights is taken as missing.
    const bool missing = dz == 0 && zRef == 0;
    if (missing) atc_message(IDS_ATC_CFG_OPEN_FAILED);
    const int extra = PersistExtra(file, 0);
    return missing ? 0 : extra;
}

// The hook for settings beyond the common ones, called with 0 after loading and 1 on saving. Here
// it has nothing to do and reports success.
int CAtcTable::PersistExtra(const std::string&, int) { return 1; }

int CAtcTable::CheckReadyToRun() {
    // CheckClear answers nonzero when the changer is not ready, the reverse of this method's
    // result.
    if (CheckClear()) return 0;
    if (directMode) return 1;
    if (!ctl_require_homed(ctx_)) return 0;
    for (int i = 0; i < stationCount; ++i) {
        if (IsTaught(i)) continue;
        if (!atc_ask_yes_no(IDS_ATC_NOT_TAUGHT)) return 0;
        // One question covers all untaught holders, so the operator is not asked again for each.
        break;
    }
    if (configVerified) return 1;
    // An empty collet corrects the records first, so that the operator verifies stations that
    // agree with the spindle.
    if (GetColletState() == COLLET_EMPTY) {
        SetCurrentStation(ATC_STATION_NONE);
        ctx_->currentTool = 0;
    }
    atc_message(IDS_ATC_VERIFY_CONFIG);
    return Configure();
}

int CAtcTable::Configure() { return atc_configure_stations(ctx_); }

int CAtcTable::IsStationReady(int holder) {
    if (ctx_ && ctx_->HasRunFlags(RUN_RUNNING)) return 0;
    return IsTaught(holder) ? 1 : 0;
}

// The holder's place is written at once, so a taught holder survives a
// crash before the next save.
int CAtcTable::SetStationPosition(int holder, double x, double y, double z) {
    if (holder < 0 || holder >= static_cast<int>(holders.size())) return 0;
    TableHolder& h = holders[static_cast<std::size_t>(holder)];
    h.x = x;
    h.y = y;
    // The Z passed in is relative to the reference height: with zRef -5 and z -1 the holder is
    // stored at -6.
    h.z = zRef + z;
    const platform::ProfileFile profile(GetConfigFile());
    const std::string section = holder_section(holder);
    // The first failed write skips the rest and the method answers 0, but the new place stays in
    // memory.
    const bool written =
        profile.WriteString(section, "X", g_text(h.x)) && profile.WriteString(section, "Y", g_text(h.y)) &&
        profile.WriteString(section, "Z", g_text(h.z)) && profile.WriteString(section, "DX", g_text(h.dx));
    if (!written) atc_message(IDS_ATC_CFG_OPEN_FAILED);
    return written ? 1 : 0;
}

int CAtcTable::OnPersist(ControlContext* ctx, int save) {
    // The extra settings go first; if they cannot be saved, the base class is not called and the
    // failure is returned.
    if (save && active && !PersistExtra(GetConfigFile(), 1)) return 0;
    return CATC::OnPersist(ctx, save);
}
