/*
 * Runs a platter changer either on a stepper card or in memory, the choice being made at each call
 * by whether Link() returns a device. Initialize() loads the changer's file and the axis settings,
 * configures the platter axis on the card and then installs the sequence generator. After that the
 * sequence's steps drive the drawbar, the platter and the axis through the setters here. Failed
 * card calls throw PravoCallFailed, which Initialize() and OnEndRun() catch and log.
 */
#include "control/tooling/atc_platter.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/changer_view.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/tooling/atc_context.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/atc_texts.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/pravo_call.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "PravoAPI/server/pravo_interface.h"

namespace {

constexpr const char* kPlatterOutText = "The 12 station ATC platter must be retracted.";
using atc_io::kDrawbar;
using atc_io::kDrawbarOpenText;
using atc_io::kMaxHolders;
using atc_io::kSpindleTurning;
constexpr int kDefaultPlatterHolders = 12;
// Used when the file names an impossible number of holders, as opposed to none at all.
constexpr int kFallbackHolders = 2;
constexpr int kPlatter = 112, kPlatterSensor = 130;

}  // namespace

CAtcPlatterPV::CAtcPlatterPV() : CAtcPlatterPV(40.0) {}

// Keeps the default apart from holderFeedrate, because LoadSettings() needs it again for a file
// without a "Holder Feedrate".
CAtcPlatterPV::CAtcPlatterPV(double holderFeedDefault) : holderFeedDefault_(holderFeedDefault) {
    stationCount = kDefaultPlatterHolders;
    holderFeedrate = holderFeedDefault;
}

StepperChangerLink* CAtcPlatterPV::Link() const {
    // A simulated context gets no link even if a stepper device is present, so a simulation never
    // moves real hardware through it.
    if (ctx_ && ctx_->kind == KIND_SIMULATION) return nullptr;
    return stepper_changer_link();
}

bool CAtcPlatterPV::OnStepper() const { return Link() != nullptr; }

CommandHandler CAtcPlatterPV::PlatterTurnHandler() const {
    StepperChangerLink* link = Link();
    CommandHandler handler = link ? link->PlatterCallback() : nullptr;
    // Falls back to the simulation's handler also when a link exists but offers no callback, so
    // the sequence gets a callable handler in either case.
    return handler ? handler : atc_platter_turn_sim;
}

int CAtcPlatterPV::Initialize() {
    // An inactive changer is no error: it reports success but gets no sequence generator.
    if (!active) return 1;
    if (!LoadSettings()) {
        atc_message(IDS_ATC_NOT_ENABLED);
        return 0;
    }
    ReadAxisSettings();
    if (OnStepper()) {
        try {
            ConfigureAxis();
        } catch (const PravoCallFailed& failure) {
            platform::log_printf<const char*>(platform::LOG_ERROR, "Platter axis not configured: %s", failure.what());
            atc_message(IDS_ATC_NOT_ENABLED);
            return 0;
        }
    }
    // Set last, so a failure above returns before this generator is installed.
    sequenceGenerator = atc_platter_sequence;
    return 1;
}

int CAtcPlatterPV::LoadSettings() {
    const std::string file = GetConfigFile();
    const platform::ProfileFile profile(file, "Settings");
    stationCount = profile.GetInt("Settings", "NumHolders", kDefaultPlatterHolders);
    // A missing entry gives 12 holders, while 0 or 40 falls outside 1 to 32 and gives 2.
    if (stationCount < 1 || stationCount > kMaxHolders) stationCount = kFallbackHolders;
    airBlastDelay = profile.GetInt("Settings", "Air Blast Delay", 300);
    spindleStopDelay = profile.GetInt("Settings", "SpindleStopDelay", 0);
    platterExtendDelay = profile.GetInt("Settings", "PlatterExtendDelay", 500);
    z = profile.GetDouble("Settings", "Z", 0);
    dz = profile.GetDouble("Settings", "DZ", 1.5);
    holderFeedrate = profile.GetDouble("Settings", "Holder Feedrate", holderFeedDefault_);
    // A missing DZ reads as 1.5, so a zero comes from the file itself. With no depth the spindle
    // would not move down to the tool, and loading is refused.
    if (dz == 0) {
        atc_message(IDS_ATC_CFG_OPEN_FAILED);
        return 0;
    }
    // The 0 asks a derived kind to load its extra settings rather than save them.
    return PersistExtra(file, 0);
}

void CAtcPlatterPV::ReadAxisSettings() {
    SettingsService& settings = app_settings();
    // The settings service is shared, so its current section is remembered here and put back at
    // the end; otherwise later reads elsewhere would look in "ATCConfig".
    const std::string section = settings.SettingSection();
    settings.SetSettingSection("ATCConfig");
    // Each present value serves as its own default, so a missing key keeps what the member already
    // holds.
    axisSpu = settings.GetSettingDouble("AxisSPU", axisSpu);
    encoderSpu = settings.GetSettingDouble("EncoderSPU", encoderSpu);
    accel = settings.GetSettingDouble("Accel", accel);
    baseFeed = settings.GetSettingDouble("BaseFeed", baseFeed);
    maxFeed = settings.GetSettingDouble("MaxFeed", maxFeed);
    minDist = settings.GetSettingDouble("MinDist", minDist);
    maxDist = settings.GetSettingDouble("MaxDist", maxDist);
    settings.SetSettingSection(section.c_str());
}

// The platter axis is the one after the machine's axes.
void CAtcPlatterPV::ConfigureAxis() {
    IPravo& api = pravo_api(Link());
    // Axes count from 0, so the axis count is itself the next free index: with 4 machine axes the
    // platter is axis 4.
    const auto axis = static_cast<uint32_t>(ctx_->axisCount);
    pravo_call(api.put_AxisEnabled(axis, pravo::VARIANT_TRUE), "AxisEnabled");
    // The feeds are kept per minute and passed per second: a maxFeed of 4.0 becomes about 0.067.
    pravo_call(api.configureAxis(axis, axisSpu, accel, baseFeed / 60, minDist, maxDist, maxFeed / 60,
                                 pravo::VARIANT_FALSE, 0, 0),
               "configureAxis");
    pravo_call(api.assignATCAxis(static_cast<int32_t>(axis), encoderSpu), "assignATCAxis");
}

int CAtcPlatterPV::PersistExtra(const std::string&, int) { return 1; }

// Returns 1 when the drawbar blocks the run, the opposite sense of CheckClearance(), where 1 means
// free.
int CAtcPlatterPV::CheckClear() {
    if (!IsDrawbarOpen()) return 0;
    atc_show(kDrawbarOpenText);
    return 1;
}

int CAtcPlatterPV::CheckReadyToRun() {
    if (CheckClear()) return 0;
    // Direct mode needs neither homing nor a verified station table, but the drawbar check above
    // still applies.
    if (directMode) return 1;
    if (!ctl_require_homed(ctx_)) return 0;
    if (configVerified) return 1;
    // This class reports no collet sensor, so the branch serves derived kinds that can tell an
    // empty collet. The station and tool are cleared before the operator is shown the
    // configuration.
    if (GetColletState() == COLLET_EMPTY) {
        SetCurrentStation(ATC_STATION_NONE);
        ctx_->currentTool = 0;
    }
    atc_message(IDS_ATC_VERIFY_CONFIG);
    return atc_configure_stations(ctx_);
}

int CAtcPlatterPV::Operate() { return atc_operate_changer(ctx_) ? 1 : 0; }

int CAtcPlatterPV::CheckClearance() {
    if (!IsPlatterExtended()) return 1;
    atc_show(kPlatterOutText);
    return 0;
}

int CAtcPlatterPV::IsSpindleTurning() {
    // Without the stepper link there is no sensor to ask, and the spindle counts as stopped.
    if (!OnStepper()) return 0;
    return ctx_ && ctl_input_on(ctx_, kSpindleTurning) ? 1 : 0;
}

int CAtcPlatterPV::IsDrawbarOpen() {
    if (StepperChangerLink* link = Link()) return link->IsOutputOn(kDrawbar) ? 1 : 0;
    return ctx_ && ctx_->outputs.Test(kDrawbar) ? 1 : 0;
}

int CAtcPlatterPV::SetDrawbar(int open) {
    StepperChangerLink* link = Link();
    // In memory the drawbar is a single output and switches at once; the air blast and its delay
    // apply on the device.
    if (!link) {
        if (ctx_) ctx_->outputs.Set(kDrawbar, open != 0);
        return 1;
    }
    atc_switch_drawbar(open, airBlastDelay, [link](int output, bool on) { link->SetOutput(output, on); });
    return 1;
}

void CAtcPlatterPV::SetPlatterExtended(bool on) {
    if (StepperChangerLink* link = Link())
        link->SetOutput(kPlatter, on);
    else if (ctx_)
        ctx_->outputs.Set(kPlatter, on);
    // The view is told on both paths, so the drawn platter follows a simulated one too.
    if (ChangerView* view = changer_view()) view->MechanicsMoved(1, on ? 1 : 0);
}

bool CAtcPlatterPV::IsPlatterExtended() const {
    if (StepperChangerLink* link = Link()) return link->IsOutputOn(kPlatter);
    return ctx_ && ctx_->outputs.Test(kPlatter);
}

bool CAtcPlatterPV::IsInput130On() const {
    if (StepperChangerLink* link = Link()) return link->IsInputOn(kPlatterSensor);
    return ctx_ && ctl_input_on(ctx_, kPlatterSensor);
}

void CAtcPlatterPV::SetATCEnabled(bool on) {
    // Does nothing without a card; with one, a failed call throws, so callers must be ready for
    // PravoCallFailed.
    if (!OnStepper()) return;
    pravo_call(pravo_api(Link()).put_ATCEnabled(on ? pravo::VARIANT_TRUE : pravo::VARIANT_FALSE), "ATCEnabled");
}

int CAtcPlatterPV::OnEndRun(ControlContext* ctx) {
    // The error stops here because the base class must still do its own end-of-run work when the
    // card no longer answers.
    try {
        SetATCEnabled(false);
    } catch (const PravoCallFailed& failure) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
    }
    return CATC::OnEndRun(ctx);
}

int CAtcPlatterPV::OnPersist(ControlContext* ctx, int save) {
    // A failed save of the extra settings returns before the base class saves anything.
    if (OnStepper() && save && active && !PersistExtra(GetConfigFile(), 1)) return 0;
    return CATC::OnPersist(ctx, save);
}

void atc_platter_buffer_turn(IPravo& api, uint32_t commandId, int32_t holder, int stations) {
    // A negative holder is the request to home, not a position.
    if (holder < 0) {
        pravo_call(api.bufferATCHome(commandId), "bufferATCHome");
        return;
    }
    // The position is a share of the full circle: holder 3 of 12 gives 0.25. The cast prevents
    // integer division, which would give 0 here, and the check avoids dividing by zero stations.
    const double position = stations > 0 ? static_cast<double>(holder) / stations : 0.0;
    pravo_call(api.bufferATCAbsolute(commandId, position), "bufferATCAbsolute");
}
