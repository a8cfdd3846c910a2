// Writing the configuration record to the card, in the order the card's
// firmware expects it.
#include <cmath>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/leadscrew_table.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"

namespace nextmove {

namespace {

constexpr double kSmallEpsilon = 1e-9;
constexpr int kServoAxis = 1;
constexpr int kStepperAxis = 2;

// Map entries are one-based, so callers subtract 1 to get the card's input number. 0 counts as
// unmapped, and entries above 24 are not accepted as inputs of the card itself.
bool is_physical_input(int32_t entry) { return entry >= 1 && entry <= 24; }

// An index outside the map reads as 0, the same as an unmapped entry, and becomes -1 once the
// caller subtracts 1.
int32_t map_entry(const int32_t map[512], int32_t index) { return index >= 0 && index < 512 ? map[index] : 0; }

}  // namespace

// Holds the card lock for the whole sequence, so no other holder of that lock sees a
// half-configured card. Card statuses are not passed on: the result is true even if a call was
// refused. Most steps read the record passed in, but the spindle set-up and the compensation modes
// use the member config_, so both must hold the same settings.
bool CNM::Configure(const NMConfig& config) {
    std::lock_guard card(cardLock_);
    // Must come first: the axis and input steps below assign errorInput_ wherever an axis has no
    // input of its own.
    errorInput_ = map_entry(config.inMap, config.defaultErrorInput) - 1;
    platform::log_message(platform::LOG_VERBOSE, "Configuring NextMove...");
    CheckResultIfError(wrapper_.CancelAll());
    CheckResultIfError(wrapper_.SetStopState(CardAxis(0), 0));
    CheckResultIfError(wrapper_.SetStopState(CardAxis(1), 0));

    int32_t inputs = 0, outputs = 0;
    CheckResultIfError(wrapper_.GetSystemInfo(2, &inputs));
    if (inputs >= 32) inputs /= 2;
    // The shift is done in 64 bits so that a count of 32 gives 0xFFFFFFFF instead of an undefined
    // shift. A count of 16 gives 0xFFFF, and a negative count is clamped to an empty mask.
    const auto mask = [](int32_t bits) { return static_cast<int32_t>((1ull << std::clamp(bits, 0, 32)) - 1); };
    CheckResultIfError(wrapper_.SetActiveInputLevels(mask(inputs) & config.activeInLevel));
    CheckResultIfError(wrapper_.GetSystemInfo(3, &outputs));
    CheckResultIfError(wrapper_.SetActiveOutputLevels(mask(outputs) & config.activeOutLevel));

    for (int channel = 0; channel < 8; ++channel) {
        CheckResultIfError(wrapper_.SetAdcMode(channel, config.adcModes[channel]));
    }
    SetupCanNodes();
    PollOutputs(true);
    // The output behind entry 105 is switched off directly while the axes are set up;
    // SetOutput(105, true) near the end switches it on again.
    if (config.outMap[105] >= 1 && config.outMap[105] <= 12) {
        CheckResultIfError(wrapper_.SetDigitalOutput(config.outMap[105] - 1, false));
    }
    for (int i = 0; i < kCardAxes; ++i) {
        CheckResultIfError(wrapper_.ResetAxis(CardAxis(i)));
        if (i >= configuredAxes_) CheckResultIfError(wrapper_.SetAxisConfig(CardAxis(i), 0));
    }
    CheckResultIfError(wrapper_.SetParam255(config.servoUpdateTime));
    ConfigureAxes(config);
    ConfigureUnusedAxesAndInputs(config);

    // The homed state is taken from the card's marker, not from this object, so it can outlive a
    // restart of the program. A value left at 0.0 counts as not homed.
    double homed = 0.0;
    CheckResultIfError(wrapper_.ReadSharedValue(kSharedHomed, &homed));
    homed_ = static_cast<float>(homed) == kHomedMarker ? 1 : 0;
    // The free-space count starts at the full buffer size, the same figure ConfigureAxes gives
    // each axis through SetParam274.
    bufferSpace_ = moveBufferSize_ = config.moveBufferSize;
    ConfigureCompensation();

    LoadSpeedMap();
    if (spindle_) spindle_->Initialize(config_);
    ResetOutputs(false);
    SetOutput(105, true);
    StartPulse(250, 120);
    LoadInputTimers();
    SetStatusBit(220, true);
    return true;
}

void CNM::ConfigureAxes(const NMConfig& config) {
    const int32_t driveOutput = config.outMap[103] - 1;
    for (int i = 0; i < configuredAxes_ && i < kCardAxes; ++i) {
        const int c = CardAxis(i);
        // The proportional gain selects the axis type: a kp of 0 makes a stepper, for which the
        // gain, acceleration and following-error calls below are skipped.
        const bool servo = std::fabs(config.kp[i]) > kSmallEpsilon;
        CheckResultIfError(wrapper_.SetAxisConfig(c, servo ? kServoAxis : kStepperAxis));
        CheckResultIfError(wrapper_.SetParam274(c, config.moveBufferSize));
        CheckResultIfError(wrapper_.SetParam110(c, driveOutput));
        CheckResultIfError(wrapper_.SetParam250(c, 1));
        CheckResultIfError(wrapper_.SetParam378(c, 0));
        CheckResultIfError(wrapper_.SetParam368(c, config.spu[i]));
        CheckResultIfError(wrapper_.SetScale(c, config.spu[i]));
        if (servo) {
            CheckResultIfError(wrapper_.SetKDeriv(c, config.kd[i]));
            CheckResultIfError(wrapper_.SetKProp(c, config.kp[i]));
            CheckResultIfError(wrapper_.SetKInt(c, config.ki[i]));
            CheckResultIfError(wrapper_.SetKIntRange(c, config.intRange[i]));
            CheckResultIfError(wrapper_.SetAccel(c, config.accel[i]));
            CheckResultIfError(wrapper_.SetDecel(c, config.decel[i]));
            CheckResultIfError(wrapper_.SetFollowErrorLimit(c, config.followErr[i]));
            CheckResultIfError(wrapper_.SetKVel(c, config.kv[i]));
            CheckResultIfError(wrapper_.SetKVelFF(c, config.kvff[i]));
        }
        CheckResultIfError(wrapper_.SetParam152(c, true));
        // Only the first three axes have limit entries of their own. For axis 1 these are
        // inMap[105] and inMap[97], each reduced by 1; later axes share errorInput_.
        if (i < 3) {
            CheckResultIfError(wrapper_.SetLimitInputA(c, config.inMap[104 + i] - 1));
            CheckResultIfError(wrapper_.SetLimitInputB(c, config.inMap[96 + i] - 1));
        } else {
            CheckResultIfError(wrapper_.SetLimitInputA(c, errorInput_));
            CheckResultIfError(wrapper_.SetLimitInputB(c, errorInput_));
        }
        if (i < 4) {
            // Feeds are configured per minute and the card is given them per second, so 300
            // becomes 5.
            CheckResultIfError(wrapper_.SetSpeed(c, config.maxFeed[i] / 60.0));
            if (is_physical_input(config.inMap[100 + i])) {
                CheckResultIfError(wrapper_.SetHomeInput(c, config.inMap[100 + i] - 1));
            }
        }
    }
}

// Relies on errorInput_ from Configure. The loop first gives inputs a neutral assignment and the
// real stop inputs are written after it; in the reverse order the loop would overwrite them.
void CNM::ConfigureUnusedAxesAndInputs(const NMConfig& config) {
    int32_t wrap = 50;
    {
        SettingSectionScope section("NMConfig");
        wrap = app_settings().GetSettingInt("EncWrapBuffer", 50);
    }
    const int32_t driveOutput = config.outMap[103] - 1;
    const bool daughter = (options_ & NM_OPT_DAUGHTER_CARD) != 0;
    for (int i = 0; i < kCardAxes; ++i) {
        const int c = CardAxis(i);
        if (i >= configuredAxes_) {
            CheckResultIfError(wrapper_.SetParam250(c, 0));
            CheckResultIfError(wrapper_.SetLimitInputA(c, errorInput_));
            CheckResultIfError(wrapper_.SetLimitInputB(c, errorInput_));
            // The type is 1 only while SetParam110 is written and goes back to 0 two calls later.
            // Card axes 4 to 7 get this type only with the daughter card, and the test uses the
            // card number c, not the logical index.
            CheckResultIfError(wrapper_.SetAxisConfig(c, (c < 4 || daughter) ? 1 : 0));
            CheckResultIfError(wrapper_.SetParam110(c, driveOutput));
            CheckResultIfError(wrapper_.SetAxisConfig(c, 0));
            if (c > 3) {
                CheckResultIfError(wrapper_.SetNodeRelay(c, 0));
                if (cardKind_ != 0) CheckResultIfError(wrapper_.SetNodeRelayMode(c, 0, 0));
            }
        }
        if (i < 4) {
            CheckResultIfError(wrapper_.SetParam439(c, KeepDrives() ? 2 : 1));
            CheckResultIfError(wrapper_.SetStopInput(c, errorInput_));
        }
        CheckResultIfError(wrapper_.SetLatchInput(c, errorInput_));
        CheckResultIfError(wrapper_.SetLatchMode(c, 0));
        CheckResultIfError(wrapper_.ResetAxis(c));
        CheckResultIfError(wrapper_.SetFeedrate(c, 1.0));
        CheckResultIfError(wrapper_.SetParam191(c, 1.0));
        CheckResultIfError(wrapper_.SetParam186(c, 1.0));
        // The range is in user units and positive even for a negative scale. With the default wrap
        // of 50 and a scale of 1000 it is 8388557 / 1000 = 8388.557; a zero scale gives 0 instead
        // of a division by zero.
        const double spu = std::fabs(config.spu[i]);
        encoderRange_[i] = spu > 0.0 ? (8388607.0 - wrap) / spu : 0.0;
    }
    CheckResultIfError(wrapper_.SetStopInput(CardAxis(1), config.inMap[0] - 1));
    // DetectFaults applies the same condition when the door closes, before it puts inMap[1] back
    // on this axis. Change both together.
    const bool errorStops = (options_ & 0x210) != 0 || KeepDrives();
    CheckResultIfError(wrapper_.SetStopInput(CardAxis(0), errorStops ? errorInput_ : config.inMap[1] - 1));
    // These are card axis numbers, used without the axis map, paired by position with the entries
    // below: card axis 4 takes entry 34. An unmapped entry leaves the axis as it was.
    const int cardAxes[3] = {4, 2, 3};
    const int entries[3] = {34, 116, 126};
    for (int k = 0; k < 3; ++k) {
        if (is_physical_input(config.inMap[entries[k]])) {
            CheckResultIfError(wrapper_.SetStopInput(cardAxes[k], config.inMap[entries[k]] - 1));
        }
    }
}

void CNM::ConfigureCompensation() {
    compensatedAxes_ = 0;
    for (int i = 0; i < motionAxes_ && i < kCardAxes; ++i) {
        int32_t mode = 0;
        // A failed read or a mode other than 1 or 2 counts as no compensation.
        if (wrapper_.GetParam313(CardAxis(i), &mode) != 0 || (mode != 1 && mode != 2)) mode = 0;
        config_.compMode[i] = mode;
        // Bits follow card axes: logical axis 1 mapped to card axis 2 sets 0x4.
        if (mode) compensatedAxes_ |= 1u << CardAxis(i);
    }
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    compTables_ = app_settings().GetSettingInt("LSCompAxes", 0);
    const int tableReset = app_settings().GetSettingInt("TableReset", 0);
    // Tables are reloaded when the card's compensated axes differ from the setting, on request, or
    // after a firmware download if tables are configured. A setting of 3 with only card axis 0
    // compensated compares 3 with 1 and reloads.
    if ((static_cast<uint32_t>(compTables_) & 0xFF) != compensatedAxes_ || tableReset != 0 ||
        (compTables_ != 0 && firmwareDownloaded_)) {
        uint32_t mask = static_cast<uint32_t>(compTables_);
        nm_load_leadscrew_tables(*this, mask);
        compensatedAxes_ = mask;
        // Clearing the request keeps the next configuration from reloading the tables for it
        // again.
        app_settings().WriteSettingInt("TableReset", 0);
    }
}

}  // namespace nextmove
