#pragma once
// Where the simulation of machines, robots and the production line joins
// scene loading, resetting, saving and the mouse. The scene code calls each
// hook at its place in the load, reset or click; an empty hook does nothing
// (and a count hook counts none), so scenes load before those parts exist.
// Every hook runs on the host's user-interface thread.

#include <functional>
#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A cell or a production line registers at most this many robots.
inline constexpr int kMaxSceneRobots = 24;

struct SceneHooks {
    // Robots: an object just loaded whose catalogue type reaches (reach above
    // 0.01). The loader asks the count first and registers only while it is
    // below kMaxSceneRobots: mode 4 in the cell's robot table, mode 3 in the
    // production line's.
    std::function<int(SimWindowContext&)> cellRobotCount;
    std::function<void(SimWindowContext&, RwClump object)> registerCellRobot;
    std::function<int(SimWindowContext&)> lineRobotCount;
    std::function<void(SimWindowContext&, RwClump object)> registerLineRobot;
    // The object of the cell robot table's first entry (a machine whose
    // enclosure picking looks through), 0 when none.
    std::function<RwClump(SimWindowContext&)> firstCellRobot;

    // Reset of a scene, in its order: first the welding nodes, sensor
    // cameras, 2D connection display and robot task table are freed; once the
    // objects are destroyed the welding state, selected robot, cube state and
    // other per-scene device fields are cleared; after the cameras are read
    // the conveyor slots, redirect lists and both robot counts are cleared.
    std::function<void(SimWindowContext&)> freeSceneDevices;
    std::function<void(SimWindowContext&)> clearSceneDevices;
    std::function<void(SimWindowContext&)> clearSceneLists;

    // Files: conveyors of any scene file, the production-line loader (mode 3)
    // and the cell file's own sections, each after the objects are loaded.
    std::function<void(SimWindowContext&, const std::string& file)> loadConveyers;
    std::function<void(SimWindowContext&, const std::string& file)> saveConveyers;
    std::function<int(SimWindowContext&, const std::string& file)> loadCimFile;
    std::function<void(SimWindowContext&)> clearRobotPaths;
    // A loaded row of type "RUBCUBE" marks the production line's cube state.
    std::function<void(SimWindowContext&, const std::string& type, int intId)> markCubeState;
    // The cell's own CNC machine models are built (their flag of the CNC
    // machine models): until then a loaded machine's capacity word carries
    // its clump.
    std::function<bool()> cellHasCncModels;
    std::function<void(SimWindowContext&, const std::string& file)> readRobotAxes;
    std::function<void(SimWindowContext&, const std::string& file)> readDigitalIo;
    std::function<void(SimWindowContext&, RwClump object)> placeLoadedPart;  // the placing pass
    std::function<void(SimWindowContext&)> sendReinit;
    std::function<void(SimWindowContext&)> setupWeldCell;

    // Mouse: left-button release in next-click modes 2 (place the pending
    // conveyor, 1 when placed), 6..8 (send the robot) and 11, 12 (send the
    // tool, 0 when no workpiece was found); a double-clicked weld bead (tag
    // 3001..3501), false while a welding process runs.
    std::function<int(SimWindowContext&, CameraView&, int x, int y)> placeConveyor;
    std::function<void(SimWindowContext&, CameraView&, int mode, int x, int y)> sendRobot;
    std::function<int(SimWindowContext&, CameraView&, int mode, int x, int y)> sendTool;
    std::function<bool(SimWindowContext&, RwClump bead)> selectWeldBead;

    // The scene words of the text commands (LOADFILE, SETENVIRONMENT,
    // SETGRIPPERTYPE, MOVECAMERA, SETCAMERAPOS) once scene files and cameras
    // are installed: the upper-cased word and the whole line; the result as
    // the interpreter's.
    std::function<int(SimWindowContext&, const std::string& word, std::string_view text)> sceneCommand;
};

SceneHooks& scene_hooks();

}  // namespace ko3d
