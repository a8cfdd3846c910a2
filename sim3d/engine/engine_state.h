#pragma once
// The process-wide state of the 3D engine: one set for all render windows of
// the host process. Everything runs on the host's user-interface thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "sim3d/engine/host_sink.h"
#include "sim3d/engine/scene_objects.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct CommandArgs;

struct EngineState {
    SimWindowContext* current = nullptr;  // the context engine functions work on
    int mode = 0;                         // 1..5, 0 before the first window
    bool renderingOn = true;
    bool timedStepOn = false;
    std::uint32_t tickCounter = 0;
    int openWindows = 0;
    int classCounter = 1;
    SimWindowContext* mostRecent = nullptr;  // owner of message boxes
    std::string resourceFolder;
    std::string hostFolder;    // with a trailing '/'
    std::string languageFile;  // empty when none
    std::string open3dSceneFile;
    int open3dReserved = 0;
    // Where files meant beside the host go when the host folder is not
    // writable (the user's data folder), with a trailing '/'.
    std::string userDataFolder;
    // The Windows folder of the old installations' resource candidate
    // (<Windows folder>/CORVANE/RESOURCE); empty: no such candidate.
    std::string windowsFolder;
    int demoPartCounter = 0;

    // The serial line being assembled, and the time until which serial
    // lines are ignored (DELAY); both survive scene loads.
    std::string serialLine;
    std::uint64_t serialDelayUntilMs = 0;
    bool serialLineOverrun = false;  // the line outgrew its buffer: dropped at its end

    HostSink* host = nullptr;
    SceneObjects* sceneObjects = nullptr;
    ModelLibrary* models = nullptr;
    SceneViews* views = nullptr;
    // CREATEDEMOPART: the object catalogue above the engine carries it out
    // once installed (InstallObjectServices); until then the word is inert.
    int (*createDemoPart)(SimWindowContext& context, std::string_view text) = nullptr;
    // The words of the cell's machines and controllers (CNCSETPOS,
    // INPUT_DIGITAL, OUTPUT_DIGITAL): -1 for a word they do not take; until
    // installed those words are inert. INIT n 2 reports controller n's inputs.
    int (*cellWord)(SimWindowContext& context, const CommandArgs& command) = nullptr;
    void (*reportInputsOnInit)(SimWindowContext& context, int controller) = nullptr;
    // Words of the production line and the views' cut-away display
    // (SETSPEED, GETSPEED, SHOWOBJECTCUT): -1 for a word they do not take.
    int (*lineWord)(SimWindowContext& context, const CommandArgs& command) = nullptr;
};

EngineState& engine();
// Back to the state of a freshly loaded engine, keeping nothing installed.
void reset_engine_state();

// Services, never null: a silent stand-in until the host installs its own.
HostSink& host_sink();
SceneObjects& scene_objects();
ModelLibrary& model_library();
SceneViews& scene_views();

// Every entry point names the render window whose context it works on.
void SetCurrentContext(SimWindowContext* context);
SimWindowContext* CurrentContext();

}  // namespace ko3d
