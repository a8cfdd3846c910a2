// Firmware on the card: when to download it, the download and its version
// check, the resident support program, the homed marker and lead-screw
// tables handed to the card.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/leadscrew_table.h"
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/log/logger.h"
#include "platform/log/safe_format.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Gets the card ready to run: finds the firmware file, checks whether the card already holds
// suitable firmware, and downloads it if not. A marker written to the card after a download,
// together with the version check, lets a later open skip the download. The resident program is
// then started by stop, download and run, unless a readable version above 100 shows it is already
// there. Card access goes through wrapper_ under cardLock_, which methods here take again while
// already holding it, so it must stay a recursive lock.
constexpr uint32_t kProgramWaitMs = 2000;

// A name with a "/" at its start is used as it is (the Linux form of a
// drive or root path); any other goes through the machine-file search and
// then beside the program, where the firmware comes with it.
std::string resolve_machine_file(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    if (auto found = app_settings().FindMachineOrProgramFile(name)) return *found;
    return name;
}

std::string configured_firmware_list() {
    // The key in this section is the required version number itself, so a list entered for one
    // required version is not applied once that number changes.
    SettingSectionScope section("FirmwareVersions");
    return app_settings().GetSettingString(std::to_string(CNMWrapper::RequiredFirmwareVersion()).c_str(), "");
}

// An error naming a file, in the operator's language.
void show_file_error(unsigned id, const std::string& path) {
    add_nm_device_strings();
    shell::message_box_res_arg(id, path, shell::MB_OK | shell::MB_ICONERROR);
}

// The version question is translated as its English format, so one entry of
// the language file serves every file and version.
bool accept_incompatible_firmware(const std::string& path, int32_t version) {
    std::string format = kIncompatibleFirmwareText;
    shell::translate_app_string(format);
    const std::string text = platform::format_message(
        format, {path, std::to_string(CNMWrapper::RequiredFirmwareVersion()), std::to_string(version)});
    // The second button is the default, so pressing Enter without reading does not accept the
    // firmware.
    return shell::show_message(text, shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) == shell::IDYES;
}

}  // namespace

std::string CNM::FirmwareFilePath() const {
    std::string name;
    {
        // The section scope ends before the file search, so resolve_machine_file runs outside this
        // section.
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        name = app_settings().GetSettingString("Application", cardKind_ == 0 ? "NMPCI.OUT" : "NMPC.OUT");
    }
    return resolve_machine_file(name);
}

bool CNM::IsFirmwareReady() {
    std::lock_guard card(cardLock_);
    double marker = 0.0;
    // A failed read counts as not ready, which makes OpenCard download the firmware.
    if (wrapper_.ReadDprFloat(kDprDownloadMarker, &marker) != 0) return false;
    // The marker comes back as a double and is narrowed to float, so that it is compared at the
    // precision of the constant. The version is asked for only when the marker matches.
    return static_cast<float>(marker) == kFirmwareDownloadMarker && CheckFirmware();
}

bool CNM::CheckFirmware() {
    int32_t version = 0;
    // A version that cannot be read counts as incompatible.
    if (CheckResultIfError(wrapper_.GetFirmwareVersion(&version)) != 0) return false;
    return CNMWrapper::IsFirmwareCompatible(version, configured_firmware_list());
}

bool CNM::CheckFileExists(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return true;
    show_file_error(IDS_FIRMWARE_FILE_MISSING, path);
    return false;
}

bool CNM::DownloadFirmwareFile() {
    const std::string path = FirmwareFilePath();
    if (!CheckFileExists(path)) return false;
    std::lock_guard card(cardLock_);
    if (CheckResultIfError(wrapper_.DownloadFirmware(path)) != 0) return false;
    // The marker goes in before the version check, so it stands even for a version the operator
    // has to accept. IsFirmwareReady still repeats the check, so such firmware is downloaded and
    // asked about again at the next open.
    CheckResultIfError(wrapper_.WriteDprFloat(kDprDownloadMarker, kFirmwareDownloadMarker));
    if (CheckFirmware()) return true;
    int32_t version = 0;
    // CheckFirmware keeps its version to itself, so it is read again for the question. If this
    // read fails, the text may show 0.
    wrapper_.GetFirmwareVersion(&version);
    return accept_incompatible_firmware(path, version);
}

bool CNM::StartSupportApp() {
    std::string name;
    int dump = 1;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        name = app_settings().GetSettingString("SupportApp", "");
        dump = app_settings().GetSettingInt("DumpMINT", 1);
    }
    // No configured program is a valid setup and counts as success.
    if (name.empty()) return true;
    const std::string path = resolve_machine_file(name);
    // The whole program text goes to the log, hence both the setting and the debug level are
    // needed.
    if (dump && platform::program_log().accepts(platform::LOG_DEBUG)) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        platform::log_message(platform::LOG_DEBUG, text.str());
    }
    std::lock_guard card(cardLock_);
    double version = 0.0;
    const bool readable = wrapper_.ReadSharedValue(kSharedResidentVersion, &version) == 0;
    // A resident program is kept only if no firmware was downloaded in this session. A readable
    // version of 101 is kept, while 100 or a failed read leads to a fresh start.
    if (!firmwareDownloaded_ && readable && version > 100.0) return true;
    return RunResidentProgram(path);
}

bool CNM::RunResidentProgram(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        show_file_error(IDS_SUPPORT_APP_UNREADABLE, path);
        return false;
    }
    std::lock_guard card(cardLock_);
    // Polls every 10 ms for up to 2000 ms. The state is read before the clock is checked, so a
    // program that has already stopped passes at once; a failed read ends the wait as a failure.
    const auto wait_stopped = [this] {
        const uint64_t end = platform::now_ms() + kProgramWaitMs;
        for (;;) {
            int32_t running = 0;
            if (wrapper_.IsProgramRunning(&running) != 0) return false;
            if (!running) return true;
            if (platform::now_ms() >= end) return false;
            platform::sleep_ms(10);
        }
    };
    // The steps are chained through ok: the first that fails skips the rest, so a program is not
    // downloaded over one still running, nor run after a failed download.
    bool ok = CheckResultIfError(wrapper_.StopProgram()) == 0 && wait_stopped();
    ok = ok && CheckResultIfError(wrapper_.DownloadProgram(path)) == 0 && wait_stopped();
    ok = ok && CheckResultIfError(wrapper_.RunProgram(2000)) == 0;
    if (ok) {
        platform::log_printf(platform::LOG_VERBOSE, "Background MINT App started: %s", path);
        return true;
    }
    show_file_error(IDS_SUPPORT_APP_NOT_STARTED, path);
    return false;
}

void CNM::SetHomed(bool on) {
    homed_ = on ? 1 : 0;
    std::lock_guard card(cardLock_);
    // The card gets its own copy of the homed state, where 0.0 means not homed.
    CheckResultIfError(wrapper_.WriteSharedValue(kSharedHomed, on ? kHomedMarker : 0.0));
    for (int i = 0; i < motionAxes_ && i < kCardAxes; ++i) {
        // Axes with a compMode of 0 are left alone. For the others the mode is in force only while
        // homed: an axis with mode 2 gets 2 on homing and 0 when the homed state is lost.
        if (config_.compMode[i]) CheckResultIfError(wrapper_.SetParam314(CardAxis(i), on ? config_.compMode[i] : 0));
    }
}

bool CNM::LoadLeadscrewTable(int axis, const LeadscrewTable& table) {
    std::lock_guard card(cardLock_);
    const int c = CardAxis(axis);
    // A table for one direction passes a null second pointer, so the second set of values is
    // handed over only when twoDirectional is set.
    CheckResultIfError(
        wrapper_.SetParam317(c, table.Values(false), table.twoDirectional ? table.Values(true) : nullptr));
    CheckResultIfError(wrapper_.SetParam312(c, table.spacing));
    CheckResultIfError(wrapper_.SetParam316(c, table.start));
    return true;
}

}  // namespace nextmove
