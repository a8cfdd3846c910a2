#pragma once
// What the main frame, the run host and the emulation call of the
// verification window, whichever edition's window the "Verify" bar carries:
// the mill's view or the lathe's turning view. The frame holds the bar
// through CVerifyBarBase and reaches the window only through IVerifyWindow.

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "control/panels/docking/dock_float.h"
#include "control/verify/ui/verify_commands.h"

struct ControlContext;
class QPoint;

namespace verify {

// The window's private message: a full replay.
inline constexpr unsigned UWM_VERIFY_REPLAY = 1035;

struct VerifyWindowEnvironment {
    std::string dataFolder;    // ends with a separator
    std::string profilePath;   // the application profile
    bool appStarting = false;  // at the window's creation
    // Whether the application is still starting, asked when a settings
    // reload arrives: the window is made during start-up, so the value at
    // creation says nothing about later reloads.
    std::function<bool()> stillStarting;
    bool playerThread = true;
    std::function<bool()> emulationOwnsWindow;  // the emulation's screen exists
    std::function<bool()> runActive;
    std::function<void()> showSettings;  // double click
    std::function<void(const QPoint&)> contextMenu;
    std::function<void()> threadEnded;  // the player thread's end (registry)

    bool StartingNow() const { return stillStarting ? stillStarting() : appStarting; }
};

class IVerifyWindow {
public:
    virtual ~IVerifyWindow() = default;
    virtual void Redraw(bool start) = 0;
    virtual bool IsReplaying() const = 0;
    virtual void ResetStock() = 0;
    virtual void InstallRecordingHooks(ControlContext* ctx) = 0;
    virtual void FinishRecording(ControlContext* ctx) = 0;
    // What a double click outside runs opens (the settings sheet).
    virtual void SetShowSettings(std::function<void()> show) = 0;
    virtual ControlContext* Context() const = 0;
};

// The dock bar (59402) of either edition.
class CVerifyBarBase : public CDockFloat {
public:
    using CDockFloat::CDockFloat;
    // Creates the bar with its window; the toolbar and the popup menu run
    // their commands through `command`.
    virtual bool Create(ControlContext* ctx, const VerifyWindowEnvironment& env,
                        std::function<void(unsigned)> command) = 0;
    virtual IVerifyWindow* Window() const = 0;
    // The window's commands for the frame's command table.
    virtual std::vector<VerifyCommand> Commands() = 0;
    // Verify Settings when the window brings its own sheet; empty: the
    // frame's sheet over the mill's settings. `lockedStock`: the edition
    // whose stock is not edited.
    virtual std::function<void()> OwnSettings(QWidget* /*parent*/, bool /*lockedStock*/) { return {}; }
    // The emulation's screen owns the window: showing the bar is refused.
    std::function<bool()> emulationOwnsWindow;

    static constexpr int kDockAllowed = 27;
    // Off while the emulation lays the bar over its screen: the bar then
    // neither docks nor shows its caption, whose buttons would close or
    // float it out of the screen.
    void SetDockMode(bool allowed);
    int DockMode() const { return dockMode_; }

private:
    int dockMode_ = kDockAllowed;
};

// The edition chooses which bar the frame makes: by default the mill's.
using VerifyBarFactory = std::function<CVerifyBarBase*(QMainWindow* frame)>;
void set_verify_bar_factory(VerifyBarFactory factory);
CVerifyBarBase* make_verify_bar(QMainWindow* frame);

}  // namespace verify
