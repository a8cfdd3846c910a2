// cdwrite: lists CD/DVD writers, writes a folder as an ISO 9660/Joliet image
// file, or burns it to a drive (the simulated one with --simulated).

#include <atomic>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/tools/cdwrite_options.h"
#include "hwsim/cdwriter/simulated_drive.h"
#include "platform/time/clock.h"

namespace {

// The burner's error in words, with its number for a report.
std::string error_text(int error) {
    // An error without a text here leaves the string empty, and the message is then just the
    // number in brackets.
    const char* what = error == cdw::kErrorNothingLaidOut        ? "nothing is laid out"
                       : error == cdw::kErrorSourceUnreadable    ? "a source file cannot be read"
                       : error == cdw::kErrorImageFileNotCreated ? "the image file cannot be made"
                       : error == cdw::kErrorCancelled           ? "cancelled"
                                                                 : "";
    return (*what ? std::string(what) + " " : std::string()) + "(error " + std::to_string(error) + ")";
}

// -1 means that no result has come in yet, so a status has to be 0 or above to end the wait. The
// value isn't set back between operations, which suits a process that starts one write and exits.
std::atomic<int> g_result{-1};

void remember(int status, void*) { g_result = status; }

// Polls the result that remember stores, so the end is noticed up to 100 ms late. Callers take 0
// as success and anything else as failure.
int wait_for_end() {
    while (g_result < 0) platform::sleep_ms(100);
    return g_result;
}

// Shared by --image and --burn. The volume name and boot image are set before BuildImage, which
// fixes the sector numbers. On failure it has already printed the reason, so callers just return
// 1.
bool lay_out(cdw::CMCDBurner& burner, const cdw::CdwriteOptions& options) {
    std::error_code error;
    // The error_code form returns false for a missing or unreadable path instead of throwing.
    if (!std::filesystem::is_directory(options.folder, error)) {
        std::fprintf(stderr, "cdwrite: %s is not a folder\n", options.folder.c_str());
        return false;
    }
    burner.SetVolumeName(options.volume.c_str());
    if (!options.boot.empty() && !burner.SetBootImage(options.boot.c_str())) {
        std::fprintf(stderr, "cdwrite: %s is not a 1474560-byte floppy image\n", options.boot.c_str());
        return false;
    }
    burner.AddFolder("\\", options.folder, "*.*", true, false);
    std::printf("image of %u sectors\n", burner.BuildImage());
    return true;
}

int list(cdw::CMCDBurner& burner) {
    if (burner.GetDriveCount() == 0) std::printf("no CD or DVD drive found\n");
    for (size_t i = 0; i < burner.GetDriveCount(); ++i) {
        // CanWrite asks about the selected drive, so it may only follow a successful SelectDrive;
        // otherwise the answer would belong to another drive. The index printed is the number
        // --drive takes.
        const bool writes = burner.SelectDrive(i) && burner.CanWrite();
        std::printf("%zu  %s%s\n", i, burner.GetDriveDescription(i).c_str(), writes ? " (writer)" : "");
    }
    return 0;
}

// Checks the drive and the disc before the folder is laid out, so a missing disc is reported
// without reading the source. `simulated` is null for a real drive.
int burn(cdw::CMCDBurner& burner, const cdw::CdwriteOptions& options, hwsim::SimulatedDrive* simulated) {
    if (!burner.SelectDrive(static_cast<size_t>(options.drive))) {
        std::fprintf(stderr, "cdwrite: no drive %d\n", options.drive);
        return 1;
    }
    if (!burner.CanWrite()) {
        std::fprintf(stderr, "cdwrite: drive %d cannot write discs\n", options.drive);
        return 1;
    }
    if (!burner.IsDiscReady()) {
        std::fprintf(stderr, "cdwrite: no disc in drive %d\n", options.drive);
        return 1;
    }
    burner.SetCloseDisc(options.close_disc);
    burner.SetTestWrite(options.test_write);
    if (!lay_out(burner, options)) return 1;
    // False means that the burn did not start; returning here avoids waiting for a callback.
    // Failures during the burn arrive through remember and are handled after the wait.
    if (!burner.Burn(remember)) {
        std::fprintf(stderr, "Error initiating CD Burning! %s\n", error_text(burner.GetLastError()).c_str());
        return 1;
    }
    if (wait_for_end() != 0) {
        std::fprintf(stderr, "Error writing CD Image! %s\n", error_text(burner.GetLastError()).c_str());
        return 1;
    }
    std::printf("CD Image Written\n");
    if (simulated) {
        const hwsim::SimulatedDisc disc = simulated->disc();
        std::printf("simulated disc: %zu session(s), %s\n", disc.sessions.size(),
                    disc.finalised ? "closed" : "open for a further session");
        if (!options.dump.empty() && !disc.sessions.empty()) {
            // Only the last session is dumped, read from its own start sector, so the file holds
            // what this burn wrote and not earlier sessions.
            const auto& last = disc.sessions.back();
            const std::vector<uint8_t> sectors = simulated->read_sectors(last.start, last.sectors);
            std::ofstream out(options.dump, std::ios::binary);
            out.write(reinterpret_cast<const char*>(sectors.data()), static_cast<std::streamsize>(sectors.size()));
            // One check covers a file that could not be opened and a write that failed.
            if (!out) {
                std::fprintf(stderr, "cdwrite: cannot write %s\n", options.dump.c_str());
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<cdw::CdwriteOptions> options = cdw::parse_cdwrite_options(argc, argv, error);
    if (!options) {
        // Exit status 2 stands for a wrong command line, 1 for an operation that failed and 0 for
        // success.
        std::fprintf(stderr, "cdwrite: %s\n%s", error.c_str(), cdw::kCdwriteUsage);
        return 2;
    }
    std::shared_ptr<cdw::ScsiBus> bus = cdw::system_scsi_bus();
    // Kept outside the if because burn reads the disc back from this object; the simulated bus
    // shares the same drive.
    std::shared_ptr<hwsim::SimulatedDrive> simulated;
    if (options->simulated) {
        auto simulated_bus = std::make_shared<hwsim::SimulatedBus>();
        simulated = std::make_shared<hwsim::SimulatedDrive>();
        simulated_bus->attach("simulated0", simulated);
        // The bus has to be replaced before the burner is made, since the burner gets it in its
        // constructor.
        bus = simulated_bus;
    }
    cdw::CMCDBurner burner(bus);
    switch (options->action) {
    case cdw::CdwriteOptions::Action::list: return list(burner);
    case cdw::CdwriteOptions::Action::image:
        if (!lay_out(burner, *options)) return 1;
        if (!burner.WriteImageFile(options->image, remember)) {
            std::fprintf(stderr, "cdwrite: cannot write %s: %s\n", options->image.c_str(),
                         error_text(burner.GetLastError()).c_str());
            return 1;
        }
        if (wait_for_end() != 0) {
            std::fprintf(stderr, "cdwrite: writing %s failed: %s\n", options->image.c_str(),
                         error_text(burner.GetLastError()).c_str());
            return 1;
        }
        std::printf("%s written\n", options->image.c_str());
        return 0;
    case cdw::CdwriteOptions::Action::burn: return burn(burner, *options, simulated.get());
    }
    // Each case returns, so this is reached only if the action holds none of the three values.
    return 1;
}
