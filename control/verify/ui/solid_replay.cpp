/*
 * Replays a recording through CSolidPlayer, logs the lines the binding hands over, and saves a
 * picture of the stock last presented. The window's SolidSurface carries the stock from the player
 * to render_solid, which runs after the player is gone. The binding is one shared instance, so its
 * two callbacks are set only once the early returns are past and are cleared again before the
 * function ends.
 */
#include "control/verify/ui/solid_replay.h"

#include <fstream>

#include "control/verify/preview_binding.h"
#include "control/verify/solid_player.h"
#include "control/verify/ui/picture_render.h"
#include "control/verify/ui/solid_picture.h"
#include "control/verify/verify_recorder.h"

namespace verify {
namespace {

// The engine's stock is kept when it is presented.
class SurfaceWindow : public ImageWindow {
public:
    using ImageWindow::ImageWindow;
    // The pointer leads into this window, so the window is declared outside the player's scope and
    // outlives it.
    void* EngineSurface() override { return surface.Surface(); }
    SolidSurface surface;
};

}  // namespace

bool replay_solid(const SolidReplayJob& job, std::string& error) {
    CFileRecorder recorder(nullptr, job.recordPath, true);
    if (!recorder.OpenExisting()) {
        error = "cannot open " + job.recordPath;
        return false;
    }
    std::ofstream log(job.outputFolder + "PREVIEW.LOG", std::ios::binary | std::ios::trunc);
    if (!log) {
        error = "cannot write " + job.outputFolder + "PREVIEW.LOG";
        return false;
    }
    PreviewBinding& binding = PreviewBinding::Instance();
    // Both callbacks hold references to locals (`log`, `error`); left set, they would dangle after
    // the return.
    binding.lineSink = [&log](const std::string& line) { log << line << '\n'; };
    binding.showMessage = [&error](unsigned) { error = "cannot load the solid engine PREVIEW.DLL"; };
    SurfaceWindow window(job.width, job.height);
    bool ok = false;
    {
        // The inner scope destroys the player while the callbacks are still set, so a line sent
        // during its closing is still logged.
        CSolidPlayer player;
        player.SetDataFolder(job.outputFolder);
        player.CopySetup(job.settings);
        player.SetInitialTool({0, 0, 0, 0.125, 0.5, 0, 90});
        if (player.Open(&window)) {
            double position[3] = {job.settings.initialToolPos[0], job.settings.initialToolPos[1],
                                  job.settings.initialToolPos[2]};
            int64_t at = 0;
            ok = recorder.ReplayAll(&player, position, at);
            if (!ok) error = job.recordPath + ": replay stopped at offset " + std::to_string(at);
            player.Refresh();
        } else if (error.empty()) {
            error = "the solid engine did not open (" + job.outputFolder + "PREVIEW.RVP)";
        }
    }
    binding.lineSink = nullptr;
    binding.showMessage = nullptr;
    // Flushing brings a buffered write failure into the stream's state before it is tested; an
    // earlier replay error is not replaced.
    log.flush();
    if (!log && ok) {
        error = "cannot write " + job.outputFolder + "PREVIEW.LOG";
        ok = false;
    }
    // Reached after a failed replay too; if no stock was presented, the picture is just
    // background.
    QImage image(job.width, job.height, QImage::Format_RGB32);
    render_solid(window.surface.Picture(), image, colour_of(VerifySetupCLine{}.bkColor));
    if (!image.save(QString::fromStdString(job.outputFolder + "PREVIEW.PNG"))) {
        error = "cannot write " + job.outputFolder + "PREVIEW.PNG";
        return false;
    }
    return ok;
}

}  // namespace verify
