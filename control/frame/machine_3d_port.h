#pragma once
// What the main frame's 3D commands reach of the 3D machine window: the
// frame window itself, the 3D simulation control's methods the commands
// call (by their dispatch numbers), the virtual machine model and the
// frame's stored camera, workpiece flag and cell texts. The 3D machine
// window implements it; without one the 3D commands stay disabled.

#include <array>
#include <string>
#include <vector>

// The camera as the control hands it out (GetCameraPos) and takes it back.
struct CameraPosData {
    std::vector<double> values;
    bool operator==(const CameraPosData&) const = default;
};

// The cell set-up's five groups of four texts.
using CellTexts = std::array<std::array<std::string, 4>, 5>;

// Click modes of the 3D view (SetNextClick).
enum Click3DMode : short {
    CLICK_REDIRECT_CAMERA = 4,
    CLICK_FOLLOW_ME = 5,
    CLICK_DRAG_IMAGE = 10,
    CLICK_TOOL_TO_POINT = 11,
    CLICK_TOOL_TO_CORNER = 12,
};

// The model's state in which the tool may be sent to a corner or a point.
inline constexpr int kMachine3DReady = 3;

class Machine3DPort {
public:
    virtual ~Machine3DPort() = default;

    // ---- the frame window ----------------------------------------------------
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimised() const = 0;
    // True while the 3D frame (not a program window) is the active child.
    virtual bool IsActiveChild() const = 0;
    virtual void Restore() = 0;
    virtual void ShowAndActivate() = 0;
    virtual void Activate() = 0;
    // Hides the frame; the next child window becomes active.
    virtual void Hide() = 0;
    virtual void Maximise() = 0;
    virtual void Normalise() = 0;
    // Places the frame in the client's coordinates and shows it.
    virtual void Place(int x, int y, int width, int height) = 0;
    virtual void UpdateWindow() = 0;

    // ---- the 3D control, by method number -------------------------------------
    virtual void SetNextClick(short mode) = 0;                 // 5
    virtual short Escape() = 0;                                // 6
    virtual short GetNextClick() = 0;                          // 39
    virtual void SaveCameraPos() = 0;                          // 46
    virtual void SetCameraPos(const CameraPosData& data) = 0;  // 47
    virtual void GetCameraPos(CameraPosData& data) = 0;        // 50
    virtual std::string GetResourcePath() = 0;                 // 69

    // ---- the virtual machine --------------------------------------------------
    virtual int MachineState() const = 0;
    virtual void SetWorkpieceVisible(bool visible) = 0;
    virtual void SaveWorkpiece() = 0;
    virtual void Render() = 0;
    virtual void Initialize() = 0;
    virtual void SetTableVisible() = 0;
    // The lathe's "Send Tool to Corner": the tool to the workpiece's origin.
    // Only a lathe model has it; others do nothing.
    virtual void SendToolToOrigin() {}

    // ---- the frame's own data and dialogs -------------------------------------
    virtual CameraPosData& StoredCamera() = 0;
    virtual bool& WorkpieceShown() = 0;
    virtual CellTexts& Cells() = 0;
    virtual void SerializeEnvironment(bool save) = 0;
    // The cell and machine set-up dialogs; true on OK.
    virtual bool RunCellDialog(const std::string& resourcePath, CellTexts& texts) = 0;
    virtual bool RunMachineDialog() = 0;
};
