// Opening the card (settings, axis map, library object, firmware, daughter
// card) and the configuring phase that follows the configuration loader.
#include <cmath>
#include <cstdio>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/services/log/program_log.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Opens the card in two phases around the loading of the configuration. The first reads the
// settings, builds the map from logical to card axes, creates the library object, downloads
// firmware if needed and checks that the mapped axes exist on the hardware. The second adjusts the
// loaded rows to the same axis order, starts the support program and configures the card. Both
// phases rely on configuredAxes_, which must be final before the axis map is read.
constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12;

// Holding all three keys during the open forces a firmware download, just as the ForceReset
// setting does.
bool reset_keys_held() {
    return keyboard_key_down(kVkAlt) && keyboard_key_down(kVkControl) && keyboard_key_down(kVkShift);
}

// Up to eight numbers of a text; false when none.
int read_numbers(const std::string& text, int values[kCardAxes]) {
    int count = 0;
    const char* cursor = text.c_str();
    while (count < kCardAxes) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        // Reading stops at the first text that is not a number, and later places keep the caller's
        // values. "0 2" fills two places, while "0,2" fills only one because of the comma.
        if (end == cursor) break;
        values[count++] = static_cast<int>(value);
        cursor = end;
    }
    return count;
}

}  // namespace

// Makes the map a permutation of 0 to 7, so that two logical axes cannot drive the same card axis.
// The first user of a number keeps it and a repeat gets the lowest number not used. For 0 1 1 9 4
// 5 6 7 the 9 becomes 0, then the second 1 becomes 2 and the second 0 becomes 3.
void CNM::RepairAxisMap(int values[kCardAxes], uint8_t out[kCardAxes]) {
    bool used[kCardAxes] = {};
    for (int i = 0; i < kCardAxes; ++i) {
        if (values[i] < 0 || values[i] > 7) values[i] = 0;
        // Used numbers are gathered before any repeat is replaced, so a repeat cannot be given a
        // number that a later place asks for.
        used[values[i]] = true;
    }
    bool taken[kCardAxes] = {};
    for (int i = 0; i < kCardAxes; ++i) {
        int value = values[i];
        if (taken[value]) {
            value = 0;
            while (value < kCardAxes && used[value]) ++value;
            used[value] = true;
        }
        taken[value] = true;
        out[i] = static_cast<uint8_t>(value);
    }
}

void CNM::ReadAxisMap() {
    SettingSectionScope section("NMConfig");
    int values[kCardAxes] = {0, 1, 2, 3, 4, 5, 6, 7};
    read_numbers(app_settings().GetSettingString("AxisMap", "0 1 2 3 4 5 6 7"), values);
    if (spindle_ && spindle_->SupportsOrientation()) {
        int kp[kCardAxes] = {};
        const int n = configuredAxes_;
        // A nonzero KP value just past the configured axes marks a settings list with one extra
        // place before the orienting spindle's. There must be more than n values for it to count.
        if (read_numbers(app_settings().GetSettingString("KP", ""), kp) > n && n >= 1 && n < kCardAxes && kp[n] != 0) {
            // Closes the gap at place n - 1. With n = 4 the default map becomes 0 1 2 4 5 6 6 7,
            // and RepairAxisMap turns the repeated 6 into the free 3.
            for (int i = n; i <= 6; ++i) values[i - 1] = values[i];
        }
    }
    RepairAxisMap(values, axisMap_);
}

bool CNM::Initialize(bool open) { return open ? OpenCard() : ConfigureCard(); }

bool CNM::OpenCard() {
    SettingsService& settings = app_settings();
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        boardAddress_ = static_cast<uint16_t>(settings.GetSettingInt("BoardAddress", 800));
        // The three counts start equal, but only configuredAxes_ grows below, by the auxiliary
        // axis and by a spindle that can be oriented. motionAxes_ keeps the plain NumAxes.
        numAxes_ = motionAxes_ = configuredAxes_ = settings.GetSettingInt("NumAxes", 3);
        if (settings.GetSettingInt("DumpDebug", 0)) mode_ = mode_.load() | NM_MODE_DUMP_DEBUG;
        if (settings.GetSettingInt("KeepDrivesEnabled", 0)) {
            mode_ = mode_.load() | NM_MODE_KEEP_DRIVES;
            // A negative time becomes 0, which CheckAutoAmpsOff takes as switched off.
            autoOffSeconds_ = std::max(0, settings.GetSettingInt("AutoAmpsOffTime(secs)", 0));
        }
        options_ = static_cast<uint32_t>(settings.GetSettingLong("Options", 0));
        if (settings.GetSettingInt("EnableAuxAxis", 0)) {
            ++configuredAxes_;
            options_ |= NM_OPT_AUX_AXIS;
        }
        if (spindle_ && spindle_->SupportsOrientation()) ++configuredAxes_;
    }
    ReadAxisMap();
    // Opened again because ReadAxisMap works in a section of its own.
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    cardKind_ = static_cast<uint32_t>(settings.GetSettingInt("NMCtlType", 0));
    std::lock_guard card(cardLock_);
    // Nothing can be asked of the card before this succeeds, so the firmware checks come after it.
    if (wrapper_.Create(static_cast<int32_t>(cardKind_), boardAddress_) != 0) return false;
    // Which firmware file the machine had, when a start goes wrong on site.
    if (platform::program_log().accepts(platform::LOG_DEBUG)) {
        shell::log_file_details(FirmwareFilePath(), platform::LOG_DEBUG);
    }
    const bool forced = settings.GetSettingInt("ForceReset", 0) != 0;
    if (forced || reset_keys_held() || !IsFirmwareReady()) {
        if (!DownloadFirmwareFile()) return false;
        // Cleared only after a successful download, so a failed forced reset is tried again at the
        // next start.
        settings.WriteSettingInt("ForceReset", 0);
        // Tells StartSupportApp that the resident program must be loaded again, whatever version
        // the card reports.
        firmwareDownloaded_ = 1;
        platform::sleep_ms(2000);
    }
    int32_t axes = 0;
    // If the call fails, the option stays as the Options setting gave it.
    if (wrapper_.GetSystemInfo(0, &axes) == 0 && axes > 4) options_ |= NM_OPT_DAUGHTER_CARD;
    for (int i = 0; i < configuredAxes_ && i < kCardAxes; ++i) {
        // Card axes 4 to 7 need the daughter card. Only configured axes are checked, so unused
        // places of the map may hold any number.
        if (axisMap_[i] > 3 && !(options_ & NM_OPT_DAUGHTER_CARD)) {
            shell::message_box_tr(kDaughterCardText, shell::MB_OK | shell::MB_ICONERROR);
            return false;
        }
    }
    return true;
}

bool CNM::ConfigureCard() {
    std::lock_guard card(cardLock_);
    const int n = configuredAxes_;
    // The same shift that ReadAxisMap makes on the map, here on the motion rows, so that gains and
    // scales stay with their axes.
    if (spindle_ && spindle_->SupportsOrientation() && n >= 1 && n < kCardAxes && config_.kp[n] != 0.0f) {
        for (AxisRow* row : config_.MotionRows()) {
            for (int i = n; i <= 6; ++i) (*row)[i - 1] = (*row)[i];
        }
    }
    for (int i = 0; i < n && i < kCardAxes; ++i) {
        // A negative scale stands for a reversed axis. The sign moves to invert, which is indexed
        // by card axis while spu is indexed by logical axis: spu[1] = -4000 with axisMap_[1] = 2
        // gives invert[2] = 1 and spu[1] = 4000.
        if (config_.spu[i] < 0.0f) {
            config_.invert[axisMap_[i]] = 1.0f;
            config_.spu[i] = -config_.spu[i];
        }
    }
    // The result is not used: a support program that fails to start is reported to the operator,
    // and configuring goes on.
    StartSupportApp();
    // Configure gets a separate copy, so its argument does not change if config_ is written while
    // it runs.
    const NMConfig copy = config_;
    return Configure(copy);
}

}  // namespace nextmove
