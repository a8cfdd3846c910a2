#pragma once
// The simulation context of one render window: its views, scene, scene file,
// queued text commands, INIT state and what the simulation keeps per window.
// Groups owned by later subsystems (conveyors, robots, welding, production
// line) join here as they are built; every field starts at zero.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim3d/engine/camera_view.h"
#include "sim3d/engine/environment_settings.h"
#include "sim3d/engine/object_data.h"
#include "sim3d/engine/window_id.h"
#include "sim3d/render/rwl.h"

namespace ko3d {

// Render-window modes; the mode names the window class and title.
enum SimMode : int {
    kModeTovrana = 1,         // production-line set-up
    kModeKelvast = 2,         // cell set-up
    kModeCimSimulation = 3,   // production line: commands drained on the timer
    kModeCellSimulation = 4,  // cell: commands run at once
    kModeProcessControl = 5,  // process-control objects: commands run at once
};
// "Tovrana" .. "ProcessControl"; empty for a mode outside 1..5.
const char* mode_name(int mode);

// A path field of the context holds 259 characters and its NUL.
inline constexpr std::size_t kMaxPathLength = 259;
// A queued command holds 511 characters and its NUL.
inline constexpr std::size_t kCommandNodeText = 511;

struct CommandNode {
    std::string text;  // upper-cased, at most kCommandNodeText characters
};

// The INIT state: what SendToHost lets through.
enum InitState : std::int32_t {
    kInitSendNothing = 0,
    kInitSendAll = 1,
    kInitSendJointsOnly = 2,  // only GETJOINT, STOP and REINIT texts
};

struct SimWindowContext {
    CameraView mainView;  // its window is the render window itself
    std::vector<CameraView> extraViews;
    WindowId hostWindow = 0;  // receives replies and notifications
    std::int32_t active = 0;  // 1 from creation until destruction; the timer idles while 0
    std::int32_t creationMode = 0;
    std::int32_t saveCounter = 0;
    std::string sceneFile;  // at most kMaxPathLength characters
    std::string logFile;    // empty when the cell has no log
    float floorSize[2] = {8.0f, 8.0f};
    RwClump floorClump = 0;
    RwClump landClump = 0;
    RwClump envelopeClump = 0;
    std::int32_t envelopeOwner = 0;
    koObjectData pendingObject;
    std::int32_t robotXyzDisplay = 0;
    std::int32_t robotJointDisplay = 0;  // serial lines are echoed to the host while on
    std::int32_t robotPathDisplay = 0;   // markers trail slot 1's tool point while on
    // Send-to-point options: keep pitch, keep roll, pitch, roll (degrees),
    // approach height and approach height of next-click mode 8 (mm).
    std::int32_t sendOptions[6] = {0, 0, -90, 0, 10, 100};
    std::deque<CommandNode> commandQueue;
    std::int16_t logEnabled = 0;
    RwMatrix workMatrix = 0;
    RwScene scene = 0;
    RwLight light = 0;
    std::int32_t busy = 0;  // a timer step runs
    std::string demoPartModel;
    std::int32_t initState = kInitSendNothing;
    RwCamera probeCamera = 0;
    RwMatrix probeMatrix = 0;
    std::int32_t redrawDelay = 1;
    std::uint32_t createdTick = 0;  // the tick count when the context was set up
    RwClump mainRobot = 0;          // the first robot built in this window; cleared when it is deleted
    // The welding group's cable: its two ends (the gun stand's connector,
    // then the welding machine's), the cable drawn between them and its length.
    RwClump weldCableEnds[2] = {};
    RwClump weldCable = 0;
    float weldCableLength = 0;
    // Mouse input that reaches the window before this time (platform clock,
    // ms) is dropped: the click that armed a creation must not create.
    std::uint64_t mouseIgnoredUntilMs = 0;

    EnvironmentSettings environment;
    // The welding station's hose: the part stretched between the origins of
    // the two parts its boom segment joins, and its length at scale 1.
    RwClump weldHose = 0;
    RwClump weldHoseEnds[2] = {};
    float weldHoseRestLength = 0;

    // How deep the window is inside its own commands: a host that answers a
    // reply with a new command re-enters while one runs.
    int runningCommands = 0;
};

}  // namespace ko3d
