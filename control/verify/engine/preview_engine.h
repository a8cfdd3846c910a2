#pragma once
// The material-removal engine behind the five entry points: opens on a
// project file and the set-up file beside it, takes one command line at a
// time and hands the stock to the window's surface on redraw.

#include <cstddef>
#include <cstdint>
#include <string>

#include "control/verify/engine/band_cutter.h"
#include "control/verify/engine/height_field.h"
#include "control/verify/engine/preview_surface.h"

namespace preview {

// Our project file "PREVIEW.PRJ": "CellSize" in millimetres, "MaxCells"
// and "Threads" (the threads that cut; 1 cuts each move as it comes, none
// given: as many as the machine offers); lines "Key=value", ';' or '#'
// begins a comment.
struct ProjectSettings {
    static constexpr double kDefaultCellMm = 0.25;
    static constexpr std::size_t kDefaultMaxCells = 4'000'000;
    double cellMm = kDefaultCellMm;
    std::size_t maxCells = kDefaultMaxCells;
    int threads = 0;
};
// A missing file gives the defaults; false (with `error`) for a bad line.
bool read_project(const std::string& path, ProjectSettings& settings, std::string& error);

// Results of the entry points: 0 success.
enum EngineResult : int { kOk = 0, kBadLine = 1, kUnknownCode = 2, kNotOpen = 3, kNoSetup = 4, kBadProject = 5 };

class PreviewEngine {
public:
    static constexpr double kMmPerUnit = 25.4;

    // Reads `projectPath` and "PREVIEW.RVP" in the same folder.
    int Open(const std::string& projectPath, PreviewSurface* surface, int width, int height);
    void Close();
    void Redraw();
    void SetView(double first, double second);
    int Execute(const std::string& line);

    bool IsOpen() const { return open_; }
    // The stock with every move sent so far cut (moves wait in batches).
    const HeightField& Field();
    int CuttingThreads() const { return cutter_.Threads(); }
    const Point3& Position() const { return position_; }
    const std::string& LastError() const { return error_; }

private:
    int Fail(int result, std::string message);
    int ExecuteValues(long code, const double* v, int n, const std::string& line);
    int ExecuteSetup(long code, const double* v, int n);
    int ExecuteTool(long code, const std::string& rest);
    int ExecuteArc(long code, const double* v);
    void CutTo(const Point3& target);

    bool open_ = false;
    PreviewSurface* surface_ = nullptr;
    ProjectSettings project_;
    HeightField field_;
    BandCutter cutter_;
    ToolProfile tool_;
    uint32_t toolColour_ = 0xD4A017;
    Point3 position_;
    double firstAngle_ = -150, secondAngle_ = 60;
    std::string error_;
};

}  // namespace preview
