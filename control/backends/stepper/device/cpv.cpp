// The stepper device's life: connect, card set-up, the status thread, modes,
// overrides, the spindle value, positions, backlash and the homed mask.
#include "control/backends/stepper/device/cpv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Drivers/Pravo03/command/step_command.h"
#include "PravoAPI/engine/stepper.h"
#include "control/backends/shared/value_map.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/backends/stepper/device/pv_config_loader.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace stepper {

namespace {

constexpr uint32_t kStatusPeriodMs = 20;
constexpr const char* kNotRegistered =
    "Stepper Interface DLL Not Properly Registered.\nYou may need to reinstall the software.";
constexpr const char* kTooOld =
    "This software requires a newer version of the Stepper Interface DLL.\nYou may need to reinstall the software.";

void tell(const char* text) {
    KernelServices& k = kernel_services();
    k.messageBox(k.translate(text), false);
}

// Positive map entries are 1-based card inputs; 0 means none.
int32_t card_input(int32_t entry) { return entry > 0 ? entry - 1 : entry; }

}  // namespace

// Only the two rings are made here. The API object comes with Initialize(true), and until then
// Card() throws.
CPV::CPV(ControlContext* ctx)
    : ctx_(ctx), queue_(std::make_unique<Ring>(kPvQueueSize)), manual_(std::make_unique<Ring>(kPvManualQueueSize)) {}

CPV::~CPV() {
    // The thread is joined first, because it must not step while the rings it works with are being
    // freed.
    StopStatusThread();
    ring_free(*queue_);
    ring_free(*manual_);
}

// Throwing in place of returning null lets callers chain card calls without a test; the exception
// reaches them like any failed card call.
pravo::IPravo& CPV::Card() const {
    if (!api_) throw PvComError("stepper API", platform::com::E_POINTER);
    return *api_;
}

// Connecting has to come first: ConfigureCard needs the API object and the axis map that Connect
// reads. The settings record must be set in between, since the card is configured from it.
bool CPV::Initialize(bool connect) { return connect ? Connect() : ConfigureCard(); }

bool CPV::Connect() {
    api_ = create_pravo();
    if (!api_) {
        tell(kNotRegistered);
        return false;
    }
    std::lock_guard device(deviceLock_);
    // Failure comes in two forms: a refused connection returns false, while an error in the later
    // calls throws through pv_check.
    if (platform::com::failed(api_->Connect(0))) return false;
    pravo::VARIANT_BOOL connected = pravo::VARIANT_FALSE;
    pv_check(api_->get_Connected(&connected), "Connected");
    if (!connected) return false;
    std::uint8_t answer = 0;
    pv_check(api_->ReadByte(pravo::READBYTE_MAGIC_ADDRESS, &answer), "ReadByte");
    // A known byte at a fixed address shows whether the interface is one this code can work with,
    // before any setting is sent.
    if (answer != pravo::READBYTE_MAGIC_VALUE) {
        tell(kTooOld);
        return false;
    }
    {
        // The section applies to the axis map alone; the scope closes before Options is read.
        SettingSectionScope section("PVConfig");
        read_axis_map(axisMap_);
    }
    options_ = static_cast<uint32_t>(app_settings().GetSettingLong("Options", 0));
    return true;
}

bool CPV::ConfigureCard() {
    std::lock_guard device(deviceLock_);
    pravo::IPravo& card = Card();
    const PVConfig& c = config_;
    // The per-axis arrays hold four entries, so a setting of 0 becomes 1 and a setting of 6
    // becomes 4.
    axisCount_ = std::clamp(c.axisCount, 1, 4);
    pv_check(card.put_ActiveHighInputs(c.activeInLevel), "ActiveHighInputs");
    pv_check(card.put_ActiveHighOutputs(c.activeOutLevel), "ActiveHighOutputs");
    for (int i = axisCount_ - 1; i >= 0; --i) {
        // k is the card axis and i the logical one. With a map of {0, 2, 1, 3}, logical axis 1
        // sends its own settings, such as spu[1], to card axis 2.
        const auto k = static_cast<uint32_t>(axisMap_[static_cast<std::size_t>(i)]);
        const auto a = static_cast<std::size_t>(i);
        // Without an axis record the stroke is passed as 0.
        const double stroke = ctx_ && ctx_->axes && i < ctx_->axisCount ? ctx_->axes[a].stroke : 0.0;
        const double minDist = ctx_ ? ctx_->minDist : 0.0;
        const pravo::VARIANT_BOOL resonance = (c.resonanceAxes >> i) & 1 ? pravo::VARIANT_TRUE : pravo::VARIANT_FALSE;
        pv_check(card.put_AxisEnabled(k, pravo::VARIANT_TRUE), "AxisEnabled");
        // Feeds are kept per minute and divided by 60 for the card, so 120 goes out as 2;
        // acceleration is passed as it stands.
        pv_check(card.configureAxis(k, c.spu[a], c.accel[a], c.baseFeed[a] / 60.0, minDist, stroke, c.maxFeed[a] / 60.0,
                                    resonance, c.minResFeed[a] / 60.0, c.maxResFeed[a] / 60.0),
                 "configureAxis");
        // Limit and home switches are functions of the logical axis (96 + i
        // is X's negative limit whichever motor drives X).
        pv_check(card.setAxisInputs(k, card_input(c.inMap[104 + i]), card_input(c.inMap[96 + i]),
                                    card_input(c.inMap[100 + i])),
                 "setAxisInputs");
        // The homing direction belongs to the motor on card axis k: the
        // axis record of the logical axis that drives it.
        const bool negative = ctx_ && ctx_->axes && i < ctx_->axisCount && ctx_->axes[a].homeNegative != 0;
        pv_check(card.configureAxisHoming(static_cast<int32_t>(k), ctx_ ? ctx_->homeFeedIn1 / 60.0 : 0,
                                          ctx_ ? ctx_->homeFeedIn2 / 60.0 : 0, ctx_ ? ctx_->homeFeedOut1 / 60.0 : 0,
                                          ctx_ ? ctx_->homeRetract1 : 0,
                                          negative ? pravo::VARIANT_TRUE : pravo::VARIANT_FALSE),
                 "configureAxisHoming");
    }
    // When the low 16 bits are not 8 the step setting is written and the homed mask cleared, so
    // IsHomed turns false and the machine has to be homed again.
    if ((c.microSteps & 0xFFFF) != 8) {
        pv_check(card.put_MicroSteps(c.microSteps), "MicroSteps");
        pv_check(card.put_AxesHomed(0), "AxesHomed");
    }
    {
        std::lock_guard queue(queueLock_);
        // Equal free and total slots mean that no motion is on the card, which is how MotionOnCard
        // tells.
        freeSlots_ = capacity_ = kPvCardSlots;
    }
    SetInputLocked(220, true);
    pv_check(card.setSystemParm4(pravo::SPARM_MOTOR_ENABLE_DELAY, static_cast<uint32_t>(c.motorEnableDelayMs)),
             "setSystemParm4");
    StartTimer(250, 118);
    pv_check(card.put_DriverMode(3), "DriverMode");
    LoadSpeedMap();
    return true;
}

// The map must stay sorted by speed, because SpeedToValue searches it by halves. It starts with
// the two end points from the settings record, and the other points are placed between or beside
// them.
void CPV::LoadSpeedMap() {
    const PVConfig& c = config_;
    const auto top = static_cast<uint32_t>(std::max(c.maxSpindleSpeed, 0));
    speedMap_.clear();
    speedMap_.emplace_back(0u, static_cast<uint32_t>(c.minSpindleValue));
    speedMap_.emplace_back(top, static_cast<uint32_t>(c.maxSpindleValue));
    SettingSectionScope section(ctx_ && !ctx_->spindleSection.empty() ? ctx_->spindleSection.c_str() : "Spindle");
    // Without a first entry the map bends through the middle of the range.
    if (app_settings().GetSettingString("MapEntry0", "").empty()) {
        const uint32_t middle =
            (static_cast<uint32_t>(c.minSpindleValue) + static_cast<uint32_t>(c.maxSpindleValue)) / 2;
        // With a top speed of 24000 and values from 0 to 255, this adds 12000 with value 127.
        // Inserting at the second place keeps the order.
        speedMap_.insert(speedMap_.begin() + 1, {top / 2, middle});
    }
    for (const auto& point : read_map_entries()) {
        // Points of equal speed go behind those already there. An entry at the top speed thus
        // becomes the last point, and its value is used from that speed up.
        const auto at = std::upper_bound(speedMap_.begin(), speedMap_.end(), point,
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        speedMap_.insert(at, point);
    }
}

uint32_t CPV::SpeedToValue(int rpm) const {
    // An empty map gives 0. Otherwise speeds at or beyond the ends take the end values, and
    // negative speeds count as 0.
    if (speedMap_.empty()) return 0;
    const auto speed = static_cast<uint32_t>(std::max(rpm, 0));
    if (speed <= speedMap_.front().first) return speedMap_.front().second;
    if (speed >= speedMap_.back().first) return speedMap_.back().second;
    // The speed now lies strictly between the first and last points, so upper is neither the
    // beginning nor the end and the entry before it exists.
    const auto upper = std::upper_bound(speedMap_.begin(), speedMap_.end(), speed,
                                        [](uint32_t s, const auto& e) { return s < e.first; });
    const auto lower = upper - 1;
    const double span = static_cast<double>(upper->first) - lower->first;
    const double t = span > 0 ? (speed - lower->first) / span : 0.0;
    // Worked in floating point so that a map whose values fall with speed does not wrap below
    // zero. Between (0, 0) and (12000, 127), 6000 gives 63.5, rounded to 64.
    return static_cast<uint32_t>(std::lround(lower->second + t * (static_cast<double>(upper->second) - lower->second)));
}

bool CPV::StartStatusThread() {
    // A second start leaves the running thread alone.
    if (thread_.joinable()) return true;
    // The event is still set after an earlier stop; unless it is reset, the new thread would leave
    // its loop at once.
    stopThread_.reset();
    thread_ = platform::start_thread([this] { StatusThreadBody(); }, platform::ThreadPriority::Highest);
    return thread_.joinable();
}

void CPV::StopStatusThread() {
    // Setting the event wakes the thread from its wait, but a step in progress finishes before the
    // join returns. Calling this again is harmless.
    stopThread_.set();
    if (thread_.joinable()) thread_.join();
}

void CPV::StatusThreadBody() {
    platform::Event& exit = platform::app_exit_event();
    while (!exit.is_set() && !stopThread_.is_set()) {
        try {
            Step();
        } catch (const std::exception& e) {
            // A failing card call must not end the program: the status poll
            // stops the run with a communication error.
            platform::log_printf(platform::LOG_ERROR, "Stepper status thread: %s", e.what());
            threadFailed_ = true;
        }
        // The wait follows the step, so a round lasts the step's own time plus up to 20 ms. Either
        // event cuts it short.
        platform::wait_any({&exit, &stopThread_}, kStatusPeriodMs);
    }
}

// Callers get a copy made under the lock, so a concurrent SetConfig cannot leave them with a
// half-changed record.
void CPV::GetConfig(PVConfig& out) const {
    std::lock_guard device(deviceLock_);
    out = config_;
}

// This sends nothing. Axis settings reach the card with the next Initialize(false), while the
// spindle speed limits apply from the next ApplySpindle.
void CPV::SetConfig(const PVConfig& in) {
    std::lock_guard device(deviceLock_);
    config_ = in;
}

// Modes.

void CPV::SetModeFlags(uint32_t flags) {
    // Only bits that differ have an effect: going from 0x6 to 0x4 handles PV_MODE_NO_OVERRIDES
    // alone.
    const uint32_t old = mode_.load();
    const uint32_t changed = old ^ flags;
    if (changed & PV_MODE_NO_OVERRIDES) {
        // The card goes to 100 percent while feedOverride_ keeps the chosen factor, ready for when
        // overrides return.
        if (flags & PV_MODE_NO_OVERRIDES) {
            std::lock_guard device(deviceLock_);
            pv_check(Card().put_FeedrateOverride(100), "FeedrateOverride");
        } else {
            // The bit must go before the call, since SetFeedOverride sends nothing while it is set
            // and the new word is stored only further down.
            mode_ &= ~PV_MODE_NO_OVERRIDES;
            SetFeedOverride(feedOverride_.load());
        }
    }
    if (changed & PV_MODE_SPINDLE_100) {
        if (flags & PV_MODE_SPINDLE_100) {
            std::lock_guard device(deviceLock_);
            ApplySpindle(1.0);
        } else {
            // Cleared early for the same reason: SetSpindleOverride would otherwise still apply
            // 1.0.
            mode_ &= ~PV_MODE_SPINDLE_100;
            SetSpindleOverride(spindleOverride_.load());
        }
    }
    // Stored before run mode is entered or left, so those methods see the new word.
    mode_ = flags;
    if (changed & PV_MODE_RUN) {
        if (flags & PV_MODE_RUN)
            EnterRunMode();
        else
            LeaveRunMode();
    }
}

// Going through SetModeFlags gives a single bit the same card calls as a whole new word.
void CPV::SetModeBit(uint32_t bit, bool on) { SetModeFlags(on ? (mode_.load() | bit) : (mode_.load() & ~bit)); }

// Overrides and spindle.

void CPV::SetFeedOverride(double factor) {
    // Remembered even while overrides are disabled, so a change made then takes effect once they
    // are allowed again.
    feedOverride_ = factor;
    if (mode_.load() & PV_MODE_NO_OVERRIDES) return;
    std::lock_guard device(deviceLock_);
    // Both factors multiply and the fraction is cut off: 0.5 and 0.5 give 25 percent.
    const auto percent = static_cast<int32_t>(factor * jogOverride_.load() * 100.0);
    pv_check(Card().put_FeedrateOverride(percent), "FeedrateOverride");
}

void CPV::SetJogOverride(double factor) {
    jogOverride_ = factor;
    // The card has one feed override, so the combined percentage is sent again.
    SetFeedOverride(feedOverride_.load());
}

void CPV::SetSpindleOverride(double factor) {
    spindleOverride_ = factor;
    std::lock_guard device(deviceLock_);
    // The factor is stored above, but in the 100 percent mode the programmed speed is applied
    // unscaled.
    ApplySpindle((mode_.load() & PV_MODE_SPINDLE_100) ? 1.0 : factor);
}

// Device lock held.
void CPV::ApplySpindle(double factor) {
    // With output 0 off nothing is sent, and the stored speed waits for a later call.
    if (!outputs_.Test(0)) return;
    int speed = static_cast<int>(spindleSpeed_ * factor);
    // The limits apply after the override: 10000 at 1.5 with a maximum of 12000 gives 12000. A
    // speed of 0 is raised to the minimum as well.
    speed = std::max(speed, config_.minSpindleSpeed);
    speed = std::min(speed, config_.maxSpindleSpeed);
    SendSpindleValue(static_cast<int>(SpeedToValue(speed)));
}

void CPV::SendSpindleValue(int value) {
    std::lock_guard device(deviceLock_);
    // Output 8 reverses the sign sent to the card, while spindleValue_ keeps the value without it.
    // A failed call throws first, so spindleValue_ keeps the last value that was accepted.
    pv_check(Card().setSpindleSpeedValue(outputs_.Test(8) ? -value : value), "setSpindleSpeedValue");
    spindleValue_ = value;
}

int CPV::SetSpindleSpeed(int rpm) {
    std::lock_guard device(deviceLock_);
    // Repeating the current speed causes no card call.
    if (rpm != spindleSpeed_) {
        spindleSpeed_ = rpm;
        ApplySpindle((mode_.load() & PV_MODE_SPINDLE_100) ? 1.0 : spindleOverride_.load());
    }
    return 1;
}

// Positions, backlash, homed.

int CPV::ReadPositions(double positions[4], uint8_t* changed) {
    // Eight places, because the array is indexed by card axis while the results are by logical
    // axis.
    double card[8] = {};
    {
        std::lock_guard device(deviceLock_);
        pv_check(Card().getAxisPositions(static_cast<uint32_t>(axisCount_), card), "getAxisPositions");
    }
    uint8_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = axisMap_[static_cast<std::size_t>(i)];
        // Any difference from the last reading counts, without a tolerance. Since the new value is
        // stored here, a change is reported to one caller only, even if that caller passes no mask
        // pointer.
        if (i < axisCount_ && card[k] != lastCardPositions_[k]) {
            lastCardPositions_[k] = card[k];
            mask |= static_cast<uint8_t>(1u << i);
        }
        // Axes beyond the configured count read as 0.
        positions[i] = i < axisCount_ ? card[k] : 0.0;
    }
    if (changed) *changed = mask;
    return 1;
}

void CPV::SetBacklash(const double distances[4], double feed) {
    double dist[8] = {}, feeds[8] = {};
    uint32_t mask = 0;
    for (int i = 0; i < axisCount_; ++i) {
        dist[i] = distances[i];
        // A distance within the tolerance leaves its axis out of the mask, with its feed at 0.
        if (std::fabs(distances[i]) > geo_tolerance()) {
            mask |= 1u << i;
            feeds[i] = feed / 60.0;
        }
    }
    std::lock_guard device(deviceLock_);
    pv_check(Card().setBacklashX(mask, dist, feeds), "setBacklashX");
}

bool CPV::IsHomed() {
    std::lock_guard device(deviceLock_);
    uint32_t mask = 0;
    pv_check(Card().get_AxesHomed(&mask), "AxesHomed");
    // One homed bit is enough, whichever axis it belongs to; SetHomed(true) writes just bit 0 and
    // so reads back as homed.
    return mask != 0;
}

void CPV::SetHomed(bool on) {
    std::lock_guard device(deviceLock_);
    pv_check(Card().put_AxesHomed(on ? 1u : 0u), "AxesHomed");
}

bool CPV::HomeSwitchMissed(int axis) {
    std::lock_guard device(deviceLock_);
    uint32_t missed = 0;
    pv_check(Card().getSystemParm4(pravo::SPARM_HOME_NOT_FOUND, &missed), "HomeNotFound");
    // The card numbers its bits by motor, so the logical axis is mapped first: if axis 1 is on
    // card axis 2, bit 2 is tested.
    return (missed >> CardAxis(axis)) & 1;
}

void CPV::ResetAxisPositions(uint32_t mask) {
    std::lock_guard device(deviceLock_);
    pv_check(Card().resetAxisPositions(mask), "resetAxisPositions");
}

}  // namespace stepper
