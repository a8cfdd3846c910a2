#pragma once
// The solid player: hands every record to a material-removal engine that
// draws the cut stock into the window. The engine is loaded at run time; a
// process without one gets a player whose Open fails (the window then says
// it could not reset the player).

#include <functional>
#include <memory>
#include <string>

#include "control/verify/verify_player.h"

namespace verify {

// What the solid player asks of the engine (one engine at a time).
class SolidEngine {
public:
    virtual ~SolidEngine() = default;
    // Where the engine's set-up and project files live (ends with a separator).
    virtual void SetDataFolder(const std::string&) {}
    // Resets the stock from the settings and opens on the window; 1 on success.
    virtual int Open(PlayerWindow* window, const VerifySettings& settings) = 0;
    virtual int Move(const double target[3], bool cutting) = 0;
    virtual int Arc(int plane, bool ccw, const double offsets[3], const double end[3]) = 0;
    virtual int DefineTool(const ToolValues& tool) = 0;
    virtual void Redraw() = 0;
};

using SolidEngineFactory = std::function<std::unique_ptr<SolidEngine>()>;
// The engine maker the solid players use; "PREVIEW.DLL" by default, none
// after a null factory is set.
void set_solid_engine_factory(SolidEngineFactory factory);
// The maker of "PREVIEW.DLL" engines (the default).
SolidEngineFactory default_solid_engine_factory();
bool solid_engine_available();

class CSolidPlayer : public CVerifyPlayer {
public:
    static constexpr double kMaxToolDiameter = 2.5;
    static constexpr double kMaxToolLength = 8.0;

    CSolidPlayer();
    ~CSolidPlayer() override;

    int MoveTo(const double position[3], uint8_t) override;
    int Feed(const double position[3], uint8_t) override;
    int Rapid(const double position[3], uint8_t) override;
    int Arc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw) override;
    int Tool(const ToolValues& tool) override;
    int Blob(int, const uint8_t*, int) override { return 1; }
    int Open(PlayerWindow* window) override;
    int Refresh() override;
    VerifySetupPlayer& GetSetup() override { return setup_; }
    void SetDataFolder(const std::string& folder);

    // The tool as the engine gets it: diameter and length limited, the
    // diameter at most the stock's length and width.
    ToolValues LimitedTool(const ToolValues& tool) const;

private:
    int Drawn(int result);

    VerifySetupSolid setup_;
    std::unique_ptr<SolidEngine> engine_;
};

}  // namespace verify
