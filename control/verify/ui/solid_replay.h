#pragma once
// A recording replayed through the solid engine without a window: the
// engine's set-up file, the command lines it was sent and a picture of the
// cut stock (preview-replay, checks).

#include <string>

#include "control/verify/verify_settings.h"

namespace verify {

struct SolidReplayJob {
    std::string recordPath;    // a VERIFY.NCP
    std::string outputFolder;  // ends with a separator; gets PREVIEW.RVP, PREVIEW.LOG, PREVIEW.PNG
    VerifySettings settings;
    int width = 800;
    int height = 600;
};

// False with `error` when the recording, the engine or a file fails.
bool replay_solid(const SolidReplayJob& job, std::string& error);

}  // namespace verify
