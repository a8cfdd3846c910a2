/*
 * Makes an install CD from a configuration archive and holds the bus through which the burners
 * here reach their drives. build_install_cd reads the platform from the manifest, obtains an
 * install image, gathers configuration and image in CDTmp, asks for a blank disc and hands the
 * folder to burn(). burn() starts the writer and polls until burn_done_callback has stored an
 * outcome. The bus is shared state under a mutex, and a burner keeps to the bus it was given, so
 * use_cd_bus has to come first.
 */
#include "Kitwright/wizard/media.h"

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/common/file_copy.h"
#include "Kitwright/common/file_utils.h"
#include "Kitwright/core/config_disk.h"
#include "Kitwright/wizard/kit_dialogs.h"
#include "control/services/common/message_box.h"
#include "hwsim/cdwriter/simulated_drive.h"
#include "platform/log/safe_format.h"

namespace kitwright {
namespace {

constexpr long kFailed = platform::com::E_FAIL;
constexpr long kUnexpected = platform::com::E_UNEXPECTED;
// A burn that has not ended after this long is given up: the writer's own
// command time-outs end far sooner.
constexpr auto kBurnLimit = std::chrono::hours(2);

std::mutex bus_mutex;
std::shared_ptr<cdw::ScsiBus>& chosen_bus() {
    static std::shared_ptr<cdw::ScsiBus> bus;
    return bus;
}

void tell_cd(const std::string& text) { shell::show_message(text, shell::MB_OK | shell::MB_ICONERROR); }

// Waits `ms` while the window stays alive.
void pause(int ms) {
    // A steady clock keeps the wait right when the system time is changed. The short sleep keeps
    // the loop from taking a whole processor.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// Keeps the program's active window disabled while it lives.
class DisabledWindow {
public:
    // activeWindow() is null when no window of the program has the focus; then nothing is disabled
    // or enabled again.
    DisabledWindow() : window_(QApplication::activeWindow()) {
        if (window_) window_->setEnabled(false);
    }
    ~DisabledWindow() {
        if (window_) window_->setEnabled(true);
    }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    QWidget* window_;
};

long burn(cdw::CMCDBurner& burner, const std::string& platform, const std::string& staging, Progress& progress) {
    progress.Update(25, "Initializing CD...");
    pause(1000);
    // pause() dispatches events, so without this clicks and keys would still reach the active
    // window during the burn. The destructor enables it again on each return and when the burner
    // throws.
    const DisabledWindow disabled;
    burner.SetVolumeName(platform.c_str());
    burner.AddFolder("\\", staging, "*.*", true, false);
    progress.Update(40, "Preparing CD...");
    pause(1000);
    burner.BuildImage();
    progress.Update(50, "Burning CD...");
    pause(1000);
    // Starts at kFailed as the mark for "still running". The callback stores only 0 or 1, so an
    // outcome can't be mistaken for the mark.
    std::atomic<int> done{static_cast<int>(kFailed)};
    if (!burner.Burn(&burn_done_callback, &done)) {
        tell_cd("Error initiating CD Burning!");
        return kFailed;
    }
    int percent = 50;
    const auto limit = std::chrono::steady_clock::now() + kBurnLimit;
    while (done.load() == static_cast<int>(kFailed)) {
        if (std::chrono::steady_clock::now() > limit) {
            burner.Cancel();
            tell_cd("The CD writer did not finish in time.");
            return kFailed;
        }
        pause(500);
        // The bar is moved by time, not by the writer's progress: one point per half-second poll,
        // from 50 to 99 in about 25 seconds, then it stays there until the callback reports.
        if (percent < 99) progress.Update(++percent);
    }
    if (done.load() != 0) {
        tell_cd("Error writing CD Image!");
        return 1;
    }
    shell::show_message("CD Image Written", shell::MB_OK | shell::MB_ICONINFORMATION);
    return 0;
}

}  // namespace

void use_cd_bus(std::shared_ptr<cdw::ScsiBus> bus) {
    const std::lock_guard lock(bus_mutex);
    chosen_bus() = std::move(bus);
}

std::shared_ptr<cdw::ScsiBus> cd_bus() {
    const std::lock_guard lock(bus_mutex);
    // Without an earlier use_cd_bus the system's bus is taken and kept, so later callers share the
    // same one.
    if (!chosen_bus()) chosen_bus() = cdw::system_scsi_bus();
    return chosen_bus();
}

std::shared_ptr<cdw::ScsiBus> make_cd_bus(const CKitwrightApp& app) {
    // Only "system", in upper or lower case, selects real drives; a missing or different value
    // gives the simulated one.
    if (platform::equals_nocase(app.Settings().GetString("Drives", "CDWriter", ""), "system"))
        return cdw::system_scsi_bus();
    auto bus = std::make_shared<hwsim::SimulatedBus>();
    bus->attach("simulated0", std::make_shared<hwsim::SimulatedDrive>());
    return bus;
}

std::vector<char> writer_drive_letters() {
    cdw::CMCDBurner burner(cd_bus());
    std::vector<char> letters;
    for (std::size_t i = 0; i < burner.GetDriveCount(); ++i) {
        // CanWrite and GetDriveLetter are asked of the selected drive, so selection comes first; a
        // drive that can't be selected is left out.
        if (burner.SelectDrive(i) && burner.CanWrite()) letters.push_back(burner.GetDriveLetter());
    }
    return letters;
}

bool select_burner_drive(cdw::CMCDBurner& burner, char letter) {
    for (std::size_t i = 0; i < burner.GetDriveCount(); ++i) {
        // 'd' finds 'D'. The casts matter because toupper is undefined for negative char values.
        if (std::toupper(static_cast<unsigned char>(burner.GetDriveLetterAt(i))) ==
            std::toupper(static_cast<unsigned char>(letter)))
            return burner.SelectDrive(i);
    }
    return false;
}

void burn_done_callback(int status, void* context) {
    // Each non-zero status becomes 1, which burn() reports as a write error. The context must be
    // the atomic that burn() waits on.
    static_cast<std::atomic<int>*>(context)->store(status == 0 ? 0 : 1);
}

long build_install_cd(CKitwrightApp& app, const std::string& archive, char drive, bool show_progress,
                      Progress& progress, QWidget* owner) {
    // The file name is appended directly, so `archive` must end in a separator.
    const platform::ProfileFile manifest((archive + "Manifest.ini").c_str());
    const std::string platform = manifest.GetString("Details", "Platform", "");
    if (platform.empty()) {
        tell_cd("Unknown Machine Configuration 'Platform' -- unable to generate Install CD");
        return kFailed;
    }
    cdw::CMCDBurner burner(cd_bus());
    select_burner_drive(burner, drive);
    std::string image;
    // A cancelled or failed choice leads to the question; answering No opens the choice again, Yes
    // skips the CD with 1.
    while (!GetInstallImage(app, platform, image, owner)) {
        if (shell::show_message("You must select a valid image to generate an Install CD.\n\nWould you like to skip "
                                "generating the CD now?",
                                shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES)
            return 1;
    }
    const std::string staging = app.ProgramFolder() + "CDTmp/";
    // The whole staging folder goes on the disc, so files left from an earlier run would be burned
    // too. The result of remove() is ignored because the is_folder check below decides.
    delete_tree(staging);
    std::error_code error;
    std::filesystem::remove(staging, error);
    if (is_folder(staging)) {
        tell_cd("Error deleting temporary CD storage folder.");
        return kFailed;
    }
    if (!create_folder_path(staging + "ConfigDisk/")) {
        tell_cd("Error creating directory for temporary CD storage!");
        return kFailed;
    }
    DiskTarget target{staging + "ConfigDisk/", 'C', false, false, {}};
    if (const long written = write_config_disk(app, archive, target, show_progress, progress); written < 0)
        return written;

    progress.Start("Preparing local copy of Install Image...");
    progress.ShowNow();
    pause(1000);
    // The configuration is copied to the staging root as well as staying in ConfigDisk, and the
    // image follows. The || stops at the first failure, so the image isn't copied after a failed
    // first copy.
    if (copy_folder_tree(staging + "ConfigDisk", staging, false, true) != 0 ||
        copy_folder_tree(image, staging, false, true) != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "Error (0x%08lx) copying Install image locally",
                      static_cast<unsigned long>(errno));
        progress.Close();
        tell_cd(text);
        return kFailed;
    }
    progress.Update(10, "Verifying CD is Ready...");
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    // Only OK with a ready disc leads on to the burn; OK without one asks again. Cancel needs a
    // Yes, with No as the default button, and returns 0, the same value as a written CD.
    for (;;) {
        const std::string ask =
            platform::format_message("Please insert a blank CD into Drive %c, then click OK", {std::string(1, letter)});
        if (shell::show_message(ask, shell::MB_OKCANCEL) == shell::IDOK) {
            if (burner.IsDiscReady()) break;
            continue;
        }
        if (shell::show_message("Cancel generating Install CD?",
                                shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) == shell::IDYES) {
            progress.Close();
            return 0;
        }
    }
    long result = 0;
    // Exceptions end here as kUnexpected, so the progress window is still closed and callers get a
    // plain result code.
    try {
        result = burn(burner, platform, staging, progress);
    } catch (const std::exception&) {
        char text[96];
        std::snprintf(text, sizeof text, "An Unexpected Exception was generated!  LastError = 0x%08lx.",
                      static_cast<unsigned long>(errno));
        tell_cd(text);
        result = kUnexpected;
    }
    progress.Close();
    return result;
}

}  // namespace kitwright
