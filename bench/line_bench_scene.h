#pragma once
// The production line benchmarks' scene: the engine on the null device
// with the model folder, a window context in the line's mode on a test
// clock, the conveyor and line services (and the line's commands when
// asked), and a line file written to the temporary folder and loaded.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/time/clock.h"
#include "sim3d/conveyors/conveyor_services.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/line/line_services.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d_bench {

struct LineScene {
    platform::ManualClock clock{1'000'000, false};
    platform::ScopedClock installed{clock};
    ko3d::SimWindowContext context;
    ko3d::RwlSceneObjects objects;
    std::string path;

    // `install` adds services before the file loads; `name` names the file.
    template <typename Install>
    LineScene(const std::string& fileText, const std::string& name, Install install) {
        using namespace ko3d;
        RwOpen("NullDevice");
        RwSetShapePath(KO3D_RESOURCE_DIR, 1);
        EngineState& state = engine();
        state.sceneObjects = &objects;
        state.resourceFolder = KO3D_RESOURCE_DIR;
        state.mode = kModeCimSimulation;
        context.scene = RwCreateScene();
        SetCurrentContext(&context);
        InstallConveyorServices();
        InstallLineServices();
        install();
        path = (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".O2B")).string();
        std::ofstream(path) << fileText;
        SimLoad3DFile(path);
    }
    ~LineScene() {
        std::filesystem::remove(path);
        RwClose();
    }
    LineScene(const LineScene&) = delete;
    LineScene& operator=(const LineScene&) = delete;
};

}  // namespace ko3d_bench
