#pragma once
// What the emulation's screen benchmarks share: a throw-away emulator folder
// (FANUC21.INI, the program folder and a profile in the temporary folder)
// and a main that runs them on Qt's offscreen platform.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/emulation/core/emul_doc.h"
#include "platform/profile/text_convert.h"

namespace emul_bench {

struct EmulFolder {
    explicit EmulFolder(const std::string& name) {
        root = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        paths.emulFolder = root.string() + "/";
        paths.iniFile = paths.emulFolder + "FANUC21.INI";
        paths.progFolder = paths.emulFolder + "PROGRAMS/PROGPATH/";
        paths.profile = paths.emulFolder + "Profile.ini";
        std::filesystem::create_directories(paths.progFolder);
    }
    ~EmulFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    EmulFolder(const EmulFolder&) = delete;
    EmulFolder& operator=(const EmulFolder&) = delete;
    std::filesystem::path root;
    emul::EmulPaths paths;
};

inline int run_offscreen(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace emul_bench
