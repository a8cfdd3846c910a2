#pragma once
// A player turns verification records into a picture. The recorder hands it
// every replayed record; the verification window owns one player at a time.

#include <atomic>
#include <cstdint>

#include "control/verify/verify_codec.h"
#include "control/verify/verify_settings.h"

namespace verify {

// The window a player draws into: the client size in pixels, and a way to
// ask for a repaint of a rectangle (any thread).
class PlayerWindow {
public:
    virtual ~PlayerWindow() = default;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void Invalidate(int left, int top, int right, int bottom) = 0;
    // What the solid engine is opened on (its "window handle"): the view's
    // drawing surface, or null where nothing shows the stock.
    virtual void* EngineSurface() { return nullptr; }
};

class CVerifyPlayer {
public:
    virtual ~CVerifyPlayer() = default;

    // Settings and the initial tool are copied in before Open.
    virtual void CopySetup(const VerifySettings& settings);
    virtual void SetInitialTool(const ToolValues& tool);
    virtual int MoveTo(const double position[3], uint8_t mask) = 0;
    virtual int Feed(const double position[3], uint8_t mask) = 0;
    virtual int Rapid(const double position[3], uint8_t mask) = 0;
    virtual int Arc(const double end[3], const double centre[3], uint8_t mask, int plane, bool ccw) = 0;
    virtual int Tool(const ToolValues& tool) = 0;
    virtual int Blob(int type, const uint8_t* data, int length) = 0;
    // Rebuilds the picture from scratch on `window` (null: none).
    virtual int Open(PlayerWindow* window);
    virtual int Refresh() = 0;
    virtual VerifySetupPlayer& GetSetup() = 0;

    bool IsOpened() const { return opened_.load(); }
    bool Changed() const { return changed_; }
    const VerifySettings& Settings() const { return settings_; }
    const ToolValues& InitialTool() const { return initialTool_; }
    PlayerWindow* Window() const { return window_; }
    // The current tool position (X, Y, Z), which the recorder may set.
    double currentPosition[3] = {0, 0, 0};

protected:
    void SetOpened(bool opened) { opened_.store(opened); }

    PlayerWindow* window_ = nullptr;
    bool changed_ = false;
    VerifySettings settings_;
    ToolValues initialTool_{0, 0, 1, 0.25, 1.0, 0, 90};

private:
    std::atomic<bool> opened_{false};
};

}  // namespace verify
