// preview-replay [--profile App.ini] [--out FOLDER] [--size W H] VERIFY.NCP
//   replays a verification recording through the solid engine and writes,
//   into FOLDER (default: the recording's folder), the engine's set-up file
//   PREVIEW.RVP, the command lines sent (PREVIEW.LOG) and a picture of the
//   cut stock (PREVIEW.PNG). The stock and view come from the profile's
//   "Verify" section, or the defaults.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "control/verify/ui/solid_replay.h"
#include "platform/profile/text_convert.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: preview-replay [--profile App.ini] [--out FOLDER] [--size W H] VERIFY.NCP\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    verify::SolidReplayJob job;
    std::string profile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--profile" && i + 1 < argc)
            profile = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            job.outputFolder = argv[++i];
        else if (arg == "--size" && i + 2 < argc)
            job.width = std::atoi(argv[++i]), job.height = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && job.recordPath.empty())
            job.recordPath = arg;
        else
            return usage();
    }
    if (job.recordPath.empty() || job.width <= 0 || job.height <= 0) return usage();
    if (job.outputFolder.empty()) job.outputFolder = std::filesystem::absolute(job.recordPath).parent_path().string();
    if (job.outputFolder.back() != '/') job.outputFolder += '/';
    if (!profile.empty()) job.settings.Load(profile);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    platform::keep_c_text_rules();
    std::string error;
    if (!verify::replay_solid(job, error)) {
        std::fprintf(stderr, "preview-replay: %s\n", error.c_str());
        return 1;
    }
    std::printf("%sPREVIEW.RVP\n%sPREVIEW.LOG\n%sPREVIEW.PNG\n", job.outputFolder.c_str(), job.outputFolder.c_str(),
                job.outputFolder.c_str());
    return 0;
}
