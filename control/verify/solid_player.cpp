/*
 * Replays recorded moves, arcs and tools into a material-removal engine and marks the window for
 * repainting after each. The engine comes from one process-wide factory, asked once per player at
 * construction. A player left without an engine answers its drawing calls and Open with 0.
 */
#include "control/verify/solid_player.h"

#include <algorithm>

#include "control/verify/preview_solid_engine.h"

namespace verify {
namespace {

SolidEngineFactory& factory() {
    static SolidEngineFactory f = default_solid_engine_factory();
    return f;
}

}  // namespace

SolidEngineFactory default_solid_engine_factory() {
    return [] { return std::make_unique<PreviewSolidEngine>(); };
}

// Players already built keep the engine they hold; the new factory counts from the next
// construction on.
void set_solid_engine_factory(SolidEngineFactory f) { factory() = std::move(f); }

bool solid_engine_available() { return static_cast<bool>(factory()); }

CSolidPlayer::CSolidPlayer() {
    if (factory()) engine_ = factory()();
}

CSolidPlayer::~CSolidPlayer() = default;

int CSolidPlayer::Open(PlayerWindow* window) {
    CVerifyPlayer::Open(window);
    SetOpened(true);
    if (!engine_ || !engine_->Open(window, settings_)) return 0;
    // The initial tool passes through Tool, so the stock size limits it too, and its result
    // becomes the result of Open.
    return Tool(initialTool_);
}

void CSolidPlayer::SetDataFolder(const std::string& folder) {
    if (engine_) engine_->SetDataFolder(folder);
}

// The window repaints what changed on its own clock; a cut only marks it.
int CSolidPlayer::Drawn(int result) {
    if (window_) window_->Invalidate(0, 0, window_->ClientWidth(), window_->ClientHeight());
    return result;
}

int CSolidPlayer::MoveTo(const double position[3], uint8_t) {
    return engine_ ? Drawn(engine_->Move(position, false)) : 0;
}
int CSolidPlayer::Feed(const double position[3], uint8_t) { return engine_ ? Drawn(engine_->Move(position, true)) : 0; }
// A rapid goes to the engine as cutting, just like a feed; MoveTo alone passes cutting as off.
int CSolidPlayer::Rapid(const double position[3], uint8_t) {
    return engine_ ? Drawn(engine_->Move(position, true)) : 0;
}

int CSolidPlayer::Arc(const double end[3], const double offsets[3], uint8_t, int plane, bool ccw) {
    return engine_ ? Drawn(engine_->Arc(plane, ccw, offsets, end)) : 0;
}

ToolValues CSolidPlayer::LimitedTool(const ToolValues& tool) const {
    ToolValues t = tool;
    // A 3.0 tool on stock 2.0 by 4.0 becomes min(3.0, 2.5, 2.0, 4.0) = 2.0.
    t.diameter = std::min({t.diameter, kMaxToolDiameter, settings_.stockSize[0], settings_.stockSize[1]});
    t.length = std::min(t.length, kMaxToolLength);
    return t;
}

int CSolidPlayer::Tool(const ToolValues& tool) { return engine_ ? Drawn(engine_->DefineTool(LimitedTool(tool))) : 0; }

int CSolidPlayer::Refresh() {
    if (engine_ && window_) engine_->Redraw();
    return 1;
}

}  // namespace verify
