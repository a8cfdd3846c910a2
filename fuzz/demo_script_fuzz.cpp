// Demonstration scripts stepped line by line into a cell window: every
// line is a wait, a loop, a load or a command for the window. The steps are
// bounded, the clock is the test's, and loads stay in the scratch folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/time/clock.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/render/rwl.h"
#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/scene_commands.h"
#include "sim3d/scene/scene_files.h"

namespace {

platform::ManualClock& test_clock() {
    static platform::ManualClock clock(1'000'000);
    return clock;
}

ko3d::SimWindowContext& window() {
    static ko3d::SimWindowContext context;
    static ko3d::RwlSceneObjects objects;
    static const bool ready = [] {
        platform::set_clock(&test_clock());
        RwOpen("NullDevice");
        RwSetShapePath(fuzz::scratch_folder().c_str(), 1);
        ko3d::EngineState& state = ko3d::engine();
        state.sceneObjects = &objects;
        state.resourceFolder = fuzz::scratch_folder().string();
        state.hostFolder = fuzz::scratch_folder().string() + "/";
        ko3d::InstallSceneCommands();
        context.scene = RwCreateScene();
        context.active = 1;
        return true;
    }();
    (void)ready;
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ko3d::SimWindowContext& context = window();
    ko3d::engine().mode = ko3d::kModeCellSimulation;
    ko3d::SetCurrentContext(&context);
    const std::string script = fuzz::write_scratch("input.DMO", fuzz::as_text(data, size));
    ko3d::OpenDemoScript(script);
    // Enough steps to pass every line of a small script and loop back once.
    for (int step = 0; step < 64 && ko3d::IsDemoScriptOpen(); ++step) {
        ko3d::StepDemoScript(context);
        test_clock().advance(1000);
    }
    ko3d::CloseDemoScript();
    ko3d::ResetScene(context, "*.3DC");
    ko3d::FreeEnvironment(context);
    return 0;
}
