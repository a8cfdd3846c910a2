#pragma once
// The CD writer as the wizard uses it: the drives it offers and the
// install CD. The writer's drives are those of the simulated bus of the CD
// writer unless [Drives] CDWriter=system asks for the computer's own.

#include <memory>
#include <string>
#include <vector>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/core/progress.h"

class QWidget;

namespace cdw {
class CMCDBurner;
class ScsiBus;
}  // namespace cdw

namespace kitwright {

// Chooses the bus for every writer made afterwards (once, at start-up).
void use_cd_bus(std::shared_ptr<cdw::ScsiBus> bus);
std::shared_ptr<cdw::ScsiBus> cd_bus();
// The simulated bus with its one drive, or the system's.
std::shared_ptr<cdw::ScsiBus> make_cd_bus(const CKitwrightApp& app);

// The letters of the drives that can write, in drive order.
std::vector<char> writer_drive_letters();
bool select_burner_drive(cdw::CMCDBurner& burner, char letter);
void burn_done_callback(int status, void* context);

// 0 written (or cancelled by the technician), 1 skipped or a reported burn
// error, negative on failure.
long build_install_cd(CKitwrightApp& app, const std::string& archive, char drive, bool show_progress,
                      Progress& progress, QWidget* owner);

}  // namespace kitwright
