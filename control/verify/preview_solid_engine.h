#pragma once
// The solid player's engine: "PREVIEW.DLL" through its binding. The set-up
// and project files are named by their full paths in the data folder, so
// the process's current folder (which the run thread relies on for
// relative file names) is never changed.

#include <string>

#include "control/verify/solid_player.h"

namespace verify {

class PreviewSolidEngine : public SolidEngine {
public:
    ~PreviewSolidEngine() override;
    void SetDataFolder(const std::string& folder) override { folder_ = folder; }
    int Open(PlayerWindow* window, const VerifySettings& settings) override;
    int Move(const double target[3], bool cutting) override;
    int Arc(int plane, bool ccw, const double offsets[3], const double end[3]) override;
    int DefineTool(const ToolValues& tool) override;
    void Redraw() override;

private:
    std::string folder_;
};

}  // namespace verify
