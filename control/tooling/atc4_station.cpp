/*
 * Holds the taught places and delays of a four-station rack, keeps them in step with the
 * configuration file and decides whether a run may start. Initialize loads the file for an active
 * changer and hands the kernel the step generator; CheckReadyToRun then passes through safe state,
 * homing, teaching and verification, in that order. Questions about stations and drawbar go to the
 * virtual methods of the derived kind. Two flags carry state between calls: `dirty` marks places
 * not yet written, and `raisedAtEnd` takes a finding of OnEndRun to the next CheckSafeState.
 */
#include "control/tooling/atc4_station.h"

#include <cmath>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "platform/files/files.h"

namespace {

constexpr int kStations = 4;
constexpr double kNotTaught = 1e-6;

}  // namespace

CAtc4Station::CAtc4Station() { stationCount = kStations; }

// A Z within 1e-6 of 0 means not taught, which is also what a fresh configuration holds. The range
// test comes first so that a bad index never reaches the array.
bool CAtc4Station::IsTaught(int station) const {
    return station >= 0 && station < kStations && std::fabs(cfg.z[station]) >= kNotTaught;
}

int CAtc4Station::SerializeConfig(int save) {
    const std::string path = GetConfigFile();
    if (save) {
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* extra = open_memstream(&buffer, &size);
        if (!extra) return atc_message(IDS_ATC_CFG_OPEN_FAILED), 0;
        const int result = SerializeExtra(extra, 1);
        // The stream must be closed before `buffer` and `size` are used, as they are only brought
        // up to date by a flush or close. The buffer is then ours to free.
        std::fclose(extra);
        std::string text = atc4_config_text(cfg);
        text.append(buffer, size);
        std::free(buffer);
        text += "}";
        // A nonzero answer is a failure. `dirty` then stays as it was, so changed places are tried
        // again by OnPersist.
        if (platform::atomic_write_file(path, text)) return atc_message(IDS_ATC_CFG_OPEN_FAILED), 0;
        dirty = 0;
        return result;
    }
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return atc_message(IDS_ATC_CFG_OPEN_FAILED), 0;
    // Parsed into a local so that a file without "{" leaves the present configuration alone. One
    // without its "}" is still taken over, but the operator is told and the result is 0.
    Atc4Config read;
    const int parsed = atc4_config_parse(file, read);
    int result = 0;
    if (parsed != 0) {
        cfg = read;
        if (parsed > 0)
            result = SerializeExtra(file, 0);
        else
            atc_message(IDS_ATC_CFG_INVALID);
        safeMargin = app_settings().GetSettingDouble("ATCSafeMargin", 2.0);
    }
    std::fclose(file);
    dirty = 0;
    return result;
}

// Note the sense: 1 means not safe. `raisedAtEnd` is cleared only once all stations are down, so
// the after-run wording repeats until then.
int CAtc4Station::CheckSafeState() {
    for (int i = 0; i < kStations; ++i) {
        if (!IsStationUp(i)) continue;
        atc_message(raisedAtEnd ? IDS_ATC_NOT_SAFE_AFTER_RUN : IDS_ATC_LOWER_ALL);
        return 1;
    }
    raisedAtEnd = 0;
    if (IsDrawbarOpen()) {
        atc_message(IDS_ATC_LOWER_ALL);
        return 1;
    }
    return 0;
}

int CAtc4Station::Initialize() {
    if (active && !SerializeConfig(0)) {
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    sequenceGenerator = atc4_sequence;
    return 1;
}

int CAtc4Station::CheckReadyToRun() {
    if (CheckSafeState()) return 0;
    // Direct mode needs just the safe state; homing, teaching and verification are skipped.
    if (directMode) return 1;
    if (!ctl_require_homed(ctx_)) return 0;
    for (int i = 0; i < kStations; ++i) {
        if (IsTaught(i)) continue;
        if (!atc_ask_yes_no(IDS_ATC_NOT_TAUGHT)) return 0;
        // One yes covers all untaught stations, so the operator is asked once.
        break;
    }
    if (configVerified) return 1;
    // An empty collet contradicts any remembered tool, so station and tool are cleared before the
    // configuration is shown.
    if (GetColletState() == COLLET_EMPTY) {
        SetCurrentStation(ATC_STATION_NONE);
        ctx_->currentTool = 0;
    }
    atc_message(IDS_ATC_VERIFY_CONFIG);
    return Configure();
}

int CAtc4Station::Configure() { return atc_configure_stations(ctx_); }

int CAtc4Station::Operate() { return atc_operate_changer(ctx_) ? 1 : 0; }

int CAtc4Station::IsStationReady(int station) {
    if (ctx_ && ctx_->HasRunFlags(RUN_RUNNING)) return 0;
    return IsTaught(station) ? 1 : 0;
}

// Compares X with the first station alone: with x[0] = 100 and a margin of 2, 101.9 counts and 102
// does not.
int CAtc4Station::IsAtChangeHeight(double x) { return std::fabs(x - cfg.x[0]) < safeMargin ? 1 : 0; }

int CAtc4Station::CanTeachStation(int station, std::string& reason) {
    if (!IsStationUp(station)) return 1;
    reason = atc_text(IDS_ATC_STATION_MUST_BE_DOWN);
    return 0;
}

int CAtc4Station::SetStationPosition(int station, double x, double y, double z) {
    if (station < 0 || station >= kStations) return 0;
    if (IsStationUp(station)) {
        atc_message(IDS_ATC_STATION_MUST_BE_DOWN);
        return 0;
    }
    cfg.x[station] = x;
    cfg.y[station] = y;
    // The given Z is relative to the reference: zRef -50 and z -10 store -60.
    cfg.z[station] = cfg.zRef + z;
    dirty = 1;
    return SerializeConfig(1);
}

int CAtc4Station::OnEndRun(ControlContext* ctx) {
    for (int i = 0; i < kStations; ++i)
        if (IsStationUp(i)) raisedAtEnd = 1;
    return CATC::OnEndRun(ctx);
}

int CAtc4Station::OnPersist(ControlContext* ctx, int save) {
    if (save && dirty && active && !SerializeConfig(1)) return 0;
    return CATC::OnPersist(ctx, save);
}
